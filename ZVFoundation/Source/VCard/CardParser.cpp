#include "ZVFoundation/Source/VCard/CardParser.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace {

using Byte = unsigned char;

constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;
constexpr size_t kGrowthStep = 128;
constexpr int32_t kLargestKeptBuffer = 1024;
constexpr size_t kLargestBuffer = std::numeric_limits<int32_t>::max();
constexpr int32_t kBase64GroupLength = 4;
constexpr Byte kNotBase64 = 255;
/// Marks a fold in the held text, where a real line feed never stands.
constexpr Byte kHeldFold = '\n';

static_assert(sizeof(CARD_Param) == 2 * sizeof(const char*), "The callback reads the pairs as a flat array");

constexpr int32_t flag(bool value) { return value ? kTrue : kFalse; }
constexpr bool isSpace(Byte byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }
constexpr bool isFoldBlank(Byte byte) { return byte == ' ' || byte == '\t'; }
constexpr Byte upperCase(Byte byte) { return byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte; }

constexpr auto kBase64Values = [] {
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::array<Byte, 256> values{};
  values.fill(kNotBase64);
  for (size_t value = 0; value < alphabet.size(); ++value) values[static_cast<Byte>(alphabet[value])] = value;
  return values;
}();

// Buffers

template <class T>
void release(T*& buffer, int32_t& capacity) {
  std::free(std::exchange(buffer, nullptr));
  capacity = 0;
}

/// Frees the buffer when it cannot be made to hold `count` elements.
template <class T>
bool resize(T*& buffer, int32_t& capacity, size_t count) {
  void* moved = count <= kLargestBuffer ? std::realloc(buffer, count * sizeof(T)) : nullptr;
  if (!moved) {
    release(buffer, capacity);
    return false;
  }
  buffer = static_cast<T*>(moved);
  capacity = static_cast<int32_t>(count);
  return true;
}

/// Small steps while a buffer may be kept for the next line; then doubling, which keeps time linear.
size_t grownSize(size_t size, size_t needed) {
  if (needed <= kLargestKeptBuffer) return (needed + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
  return std::max(needed, std::min(2 * size, kLargestBuffer));
}

bool growLine(CARD_Parser& parser, size_t needed) {
  if (resize(parser.line, parser.line_size, grownSize(parser.line_size, needed))) return true;
  parser.line_len = 0;
  // The parameters' offsets lead into the text that has just been lost.
  if (parser.state != CARD_STATE_VALUE) vcard_clear_line(&parser);
  return false;
}

inline bool makeRoom(CARD_Parser& parser, size_t count) {
  const size_t needed = parser.line_len + count;
  return needed <= static_cast<size_t>(parser.line_size) || growLine(parser, needed);
}

inline bool append(CARD_Parser& parser, Byte byte) {
  if (!makeRoom(parser, 1)) return false;
  parser.line[parser.line_len++] = static_cast<char>(byte);
  return true;
}

bool appendAndEnter(CARD_Parser& parser, Byte byte, CARD_State state) {
  if (!append(parser, byte)) return false;
  parser.state = state;
  return true;
}

bool discardLine(CARD_Parser& parser) {
  vcard_clear_line(&parser);
  return false;
}

void clearGroup(CARD_Parser& parser) {
  std::memset(parser.group, 0, sizeof parser.group);
  parser.group_len = 0;
}

// The name and the parameters

void noteEncoding(CARD_Parser& parser, const CARD_Param& param) {
  const char* name = strcmpi(param.name.text, "ENCODING") == 0 ? param.value.text : param.name.text;
  if (!name) return;
  if (strcmpi(name, "QUOTED-PRINTABLE") == 0) parser.encoding = CARD_ENCODING_QUOTED_PRINTABLE;
  if (strcmpi(name, "BASE64") == 0) parser.encoding = CARD_ENCODING_BASE64;
  if (strcmpi(name, "8BIT") == 0) parser.encoding = CARD_ENCODING_8BIT;
}

bool reportProperty(CARD_Parser& parser) {
  if (!append(parser, '\0')) return false;
  const int32_t count = parser.param_count;
  if (!card_add_param(&parser, 0)) return discardLine(parser);
  for (int32_t i = 0; i < count; ++i) {
    CARD_Param& param = parser.params[i];
    param.name.text = parser.line + param.name.offset;
    param.value.text = param.value.offset ? parser.line + param.value.offset : nullptr;
    noteEncoding(parser, param);
  }
  parser.params[count] = {{.text = nullptr}, {.text = nullptr}};
  parser.prop_handler(parser.user_data, parser.line, &parser.params->name.text);
  return true;
}

bool readName(CARD_Parser& parser, Byte byte) {
  if (byte == ':') return vcard_end_prop(&parser);
  if (byte == ';') return appendAndEnter(parser, '\0', CARD_STATE_BEFORE_PARAM);
  if (byte == '\n') vcard_clear_line(&parser);
  return isSpace(byte) || append(parser, byte);
}

bool readBeforeParam(CARD_Parser& parser, Byte byte) {
  if (isSpace(byte)) return true;
  if (byte == ':' || !card_add_param(&parser, parser.line_len)) return discardLine(parser);
  return appendAndEnter(parser, byte, CARD_STATE_PARAM_NAME);
}

bool readParamName(CARD_Parser& parser, Byte byte) {
  if (byte == ':') return vcard_end_prop(&parser);
  if (byte == ';') return appendAndEnter(parser, '\0', CARD_STATE_BEFORE_PARAM);
  if (byte == '=') return appendAndEnter(parser, '\0', CARD_STATE_BEFORE_PARAM_VALUE);
  return isSpace(byte) || append(parser, byte);
}

bool readBeforeParamValue(CARD_Parser& parser, Byte byte) {
  if (isSpace(byte)) return true;
  if (byte == ':' || byte == ';') return discardLine(parser);
  if (byte == '"') parser.in_quotes = kTrue;
  card_set_paramvalue(&parser, parser.line_len);
  return appendAndEnter(parser, byte, CARD_STATE_PARAM_VALUE);
}

/// Reads a byte that is known not to end the parameter value.
bool readParamValueText(CARD_Parser& parser, Byte byte) {
  if (isSpace(byte) && !parser.in_quotes) return true;
  if (byte == '\n') parser.quote_unclosed = kTrue;
  if (std::exchange(parser.escaped, kFalse)) return append(parser, byte);
  if (byte == '\\') {
    parser.escaped = kTrue;
    return true;
  }
  if (byte == '"') parser.in_quotes = flag(!parser.in_quotes);
  return append(parser, byte);
}

bool hold(CARD_Parser& parser, Byte byte) {
  const size_t needed = parser.held_len + size_t{1};
  const bool isFull = parser.held_len == parser.held_size;
  if (isFull && !resize(parser.held, parser.held_size, grownSize(parser.held_size, needed))) {
    return discardLine(parser);
  }
  parser.held[parser.held_len++] = static_cast<char>(byte);
  return true;
}

bool readParamValue(CARD_Parser& parser, Byte byte) {
  const bool isSeparator = byte == ':' || (byte == ';' && !parser.escaped);
  if (!isSeparator) return readParamValueText(parser, byte);
  if (parser.in_quotes && !parser.quote_unclosed) return hold(parser, byte);
  return byte == ':' ? vcard_end_prop(&parser) : appendAndEnter(parser, '\0', CARD_STATE_BEFORE_PARAM);
}

// The value

bool readQuotedPrintable(CARD_Parser& parser, Byte byte) {
  if (!parser.qp_pending) {
    if (byte != '=') return append(parser, byte);
    parser.qp_pending = kTrue;
    clearGroup(parser);
    return true;
  }
  parser.group[parser.group_len++] = static_cast<char>(byte);
  if (parser.group_len < 2) return true;
  parser.qp_pending = kFalse;
  // An escape that is no number gives a zero byte.
  return append(parser, static_cast<Byte>(std::strtoul(parser.group, nullptr, 16)));
}

bool isSoftLineBreak(const CARD_Parser& parser) { return parser.qp_pending && parser.group_len == 0; }

/// Needs room for three bytes in the line. A group that does not decode stays where it is.
bool decodeBase64Group(CARD_Parser& parser) {
  int32_t bits = Base64ToOrd(parser.group[0]);
  if (bits == kNotBase64) return false;
  for (int i = 1; i < kBase64GroupLength; ++i) {
    if (i > 1 && parser.group[i] == '=') break;
    const int32_t value = Base64ToOrd(parser.group[i]);
    if (value == kNotBase64) return false;
    bits = bits << 6 | value;
    parser.line[parser.line_len++] = static_cast<char>(bits >> (6 - 2 * i));
  }
  clearGroup(parser);
  return true;
}

bool readBase64(CARD_Parser& parser, Byte byte) {
  if (isSpace(byte)) return true;
  if (parser.group_len < kBase64GroupLength) parser.group[parser.group_len++] = static_cast<char>(byte);
  if (parser.group_len < kBase64GroupLength) return true;
  return makeRoom(parser, kBase64GroupLength - 1) && decodeBase64Group(parser);
}

/// Writers often leave the padding out. A last group that does not decode even so is no failure.
bool finishBase64(CARD_Parser& parser) {
  if (parser.encoding != CARD_ENCODING_BASE64 || parser.group_len == 0) return true;
  if (!makeRoom(parser, kBase64GroupLength - 1)) return false;
  std::fill(parser.group + parser.group_len, std::end(parser.group), '=');
  decodeBase64Group(parser);
  return true;
}

bool endValue(CARD_Parser& parser) {
  const CARD_DataHandler handler = parser.data_handler;
  if (handler) {
    if (!finishBase64(parser)) return false;
    if (parser.line_len > 0) handler(parser.user_data, parser.line, parser.line_len);
    handler(parser.user_data, nullptr, 0);
  }
  vcard_clear_line(&parser);
  return true;
}

bool readValue(CARD_Parser& parser, Byte byte) {
  if (byte == '\n') {
    if (!isSoftLineBreak(parser)) return endValue(parser);
    parser.qp_pending = kFalse;
    return true;
  }
  if (byte == '\r' || (parser.skip_space && isSpace(byte))) return true;
  parser.skip_space = kFalse;
  // Soft line breaks decide where a value ends, so they are followed even if nobody wants the value.
  if (parser.encoding == CARD_ENCODING_QUOTED_PRINTABLE) return readQuotedPrintable(parser, byte);
  if (!parser.data_handler) return true;
  return parser.encoding == CARD_ENCODING_BASE64 ? readBase64(parser, byte) : append(parser, byte);
}

// The machine

bool readInState(CARD_Parser& parser, Byte byte) {
  switch (parser.state) {
    case CARD_STATE_NAME:
      return readName(parser, byte);
    case CARD_STATE_BEFORE_PARAM:
      return readBeforeParam(parser, byte);
    case CARD_STATE_PARAM_NAME:
      return readParamName(parser, byte);
    case CARD_STATE_BEFORE_PARAM_VALUE:
      return readBeforeParamValue(parser, byte);
    case CARD_STATE_PARAM_VALUE:
      return readParamValue(parser, byte);
    case CARD_STATE_VALUE:
      return readValue(parser, byte);
    default:
      return true;
  }
}

/// An equals sign before a fold is a soft line break.
bool readFold(CARD_Parser& parser) {
  if (parser.held_len > 0) return hold(parser, kHeldFold);
  parser.qp_pending = kFalse;
  return true;
}

/// Reads the held text with `reader`, up to the first failure.
bool readHeldText(CARD_Parser& parser, bool (*reader)(CARD_Parser&, Byte)) {
  const int32_t length = std::exchange(parser.held_len, 0);
  parser.held_escaped = kFalse;
  for (int32_t i = 0; i < length; ++i) {
    const auto byte = static_cast<Byte>(parser.held[i]);
    if (!(byte == kHeldFold ? readFold(parser) : reader(parser, byte))) return false;
  }
  return true;
}

/// A separator in quotes is text if the quote closes on this line, and a separator if it does not.
bool readWhileHolding(CARD_Parser& parser, Byte byte) {
  if (byte == '\n') {
    parser.quote_unclosed = kTrue;
    return readHeldText(parser, readInState) && readInState(parser, byte);
  }
  if (byte == '"' && !parser.held_escaped) {
    return readHeldText(parser, readParamValueText) && readParamValueText(parser, byte);
  }
  parser.held_escaped = flag(byte == '\\' && !parser.held_escaped);
  return hold(parser, byte);
}

bool step(CARD_Parser& parser, Byte byte) {
  return parser.held_len > 0 ? readWhileHolding(parser, byte) : readInState(parser, byte);
}

// Unfolding

/// Tells the machine what the pending line feed was, now that `next` is known to follow it.
bool passPendingNewline(CARD_Parser& parser, Byte next) {
  if (parser.folding && !readFold(parser)) return false;
  const bool endsLine = !parser.folding || next == '\n';
  if (endsLine && !step(parser, '\n')) return false;
  parser.newline_pending = kFalse;
  return true;
}

bool feed(CARD_Parser& parser, Byte byte) {
  if (parser.newline_pending) {
    if (!parser.folding && isFoldBlank(byte)) {
      parser.folding = kTrue;
      return true;
    }
    if (!passPendingNewline(parser, byte)) return false;
  }
  if (byte != '\n') return step(parser, byte);
  parser.newline_pending = kTrue;
  parser.folding = kFalse;
  return true;
}

bool finishText(CARD_Parser& parser) {
  if (!step(parser, '\n')) return false;
  // No line follows a soft line break here.
  return parser.state != CARD_STATE_VALUE || endValue(parser);
}

/// How many bytes at the start of `text` the machine would only append, one by one.
size_t ordinaryRunLength(const CARD_Parser& parser, std::string_view text) {
  if (parser.newline_pending) return 0;
  if (parser.state == CARD_STATE_NAME) {
    const auto isSpecial = [](Byte byte) { return byte <= ' ' || byte == ':' || byte == ';'; };
    return std::ranges::find_if(text, isSpecial) - text.begin();
  }
  const bool isEncoded =
      parser.encoding == CARD_ENCODING_QUOTED_PRINTABLE || parser.encoding == CARD_ENCODING_BASE64;
  if (parser.state != CARD_STATE_VALUE || parser.skip_space || isEncoded || !parser.data_handler) return 0;
  // The window keeps the search linear in a text that has carriage returns but no line feed.
  text = text.substr(0, kLargestKeptBuffer);
  text = text.substr(0, text.find('\n'));
  return std::min(text.find('\r'), text.size());
}

bool appendRun(CARD_Parser& parser, std::string_view run) {
  if (!makeRoom(parser, run.size())) return false;
  std::memcpy(parser.line + parser.line_len, run.data(), run.size());
  parser.line_len += static_cast<int32_t>(run.size());
  return true;
}

}  // namespace

CARD_Parser* CARD_ParserCreate(void) {
  auto* parser = static_cast<CARD_Parser*>(std::calloc(1, sizeof(CARD_Parser)));
  if (!parser) return nullptr;
  parser->newline_pending = kTrue;
  vcard_clear_line(parser);
  return parser;
}

void CARD_ParserFree(CARD_Parser* parser) {
  if (!parser) return;
  std::free(parser->line);
  std::free(parser->params);
  std::free(parser->held);
  std::free(parser);
}

int32_t CARD_Parse(CARD_Parser* parser, const char* bytes, uint64_t length, int32_t is_final) {
  for (std::string_view rest(bytes, length); !rest.empty(); rest.remove_prefix(1)) {
    if (const size_t run = ordinaryRunLength(*parser, rest); run > 0) {
      if (!appendRun(*parser, rest.substr(0, run))) return kFalse;
      rest.remove_prefix(run);
      if (rest.empty()) break;
    }
    if (!feed(*parser, rest.front())) return kFalse;
  }
  return flag(!is_final || finishText(*parser));
}

void CARD_SetUserData(CARD_Parser* parser, void* user_data) { parser->user_data = user_data; }
void* CARD_GetUserData(CARD_Parser* parser) { return parser->user_data; }
void CARD_SetPropHandler(CARD_Parser* parser, CARD_PropHandler handler) { parser->prop_handler = handler; }
void CARD_SetDataHandler(CARD_Parser* parser, CARD_DataHandler handler) { parser->data_handler = handler; }
const char* CARD_ParserVersion(void) { return "1.0"; }

int32_t vcard_process_char(CARD_Parser* parser, int32_t character) {
  return flag(step(*parser, static_cast<Byte>(character)));
}

int32_t vcard_add_char_to_line(CARD_Parser* parser, int32_t character) {
  return flag(append(*parser, static_cast<Byte>(character)));
}

void vcard_clear_line(CARD_Parser* parser) {
  if (parser->line_size > kLargestKeptBuffer) release(parser->line, parser->line_size);
  if (parser->held_size > kLargestKeptBuffer) release(parser->held, parser->held_size);
  parser->state = CARD_STATE_NAME;
  parser->encoding = CARD_ENCODING_NONE;
  parser->skip_space = kTrue;
  parser->line_len = parser->held_len = parser->param_count = 0;
  parser->escaped = parser->in_quotes = parser->qp_pending = kFalse;
  parser->held_escaped = parser->quote_unclosed = kFalse;
  clearGroup(*parser);
}

int32_t vcard_end_prop(CARD_Parser* parser) {
  if (parser->prop_handler && !reportProperty(*parser)) return kFalse;
  parser->line_len = 0;
  parser->state = CARD_STATE_VALUE;
  return kTrue;
}

int32_t card_add_param(CARD_Parser* parser, int64_t name_offset) {
  const size_t count = parser->param_count;
  const bool isFull = parser->param_count >= parser->param_capacity;
  if (isFull && !resize(parser->params, parser->param_capacity, 2 * count + 1)) return kFalse;
  parser->params[parser->param_count++] = {{.offset = name_offset}, {.offset = 0}};
  return kTrue;
}

int32_t card_set_paramvalue(CARD_Parser* parser, int64_t value_offset) {
  if (!parser->params || parser->param_count == 0) return kFalse;
  parser->params[parser->param_count - 1].value.offset = value_offset;
  return kTrue;
}

char* strupr(char* text) {
  for (char* each = text; *each; ++each) *each = static_cast<char>(upperCase(*each));
  return text;
}

int strcmpi(const char* left, const char* right) {
  for (;; ++left, ++right) {
    const int difference = upperCase(*left) - upperCase(*right);
    if (difference != 0 || *left == '\0') return difference;
  }
}

int32_t Base64ToOrd(int32_t character) { return kBase64Values[static_cast<Byte>(character)]; }
