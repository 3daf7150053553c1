#pragma once

#include <string>
#include <string_view>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Source/VCard/CardParser.h"

namespace zv::test {

/// A byte parser that writes its callbacks down: "NAME[LABEL|value][BARE]<data>." for each line, and
/// "!" for each call that fails.
class Transcript {
 public:
  Transcript() {
    CARD_SetUserData(parser(), &_text);
    CARD_SetPropHandler(parser(), writeProperty);
    CARD_SetDataHandler(parser(), writeData);
  }

  /// The transcript of `text`, fed in chunks of `chunkSize` bytes until one fails.
  static std::string of(std::string_view text, size_t chunkSize = std::string_view::npos) {
    Transcript transcript;
    for (; text.size() > chunkSize; text.remove_prefix(chunkSize)) {
      if (!transcript.feed(text.substr(0, chunkSize))) return transcript.text();
    }
    transcript.feed(text, true);
    return transcript.text();
  }

  bool feed(std::string_view chunk, bool isFinal = false) {
    if (CARD_Parse(parser(), chunk.data(), chunk.size(), isFinal) == -1) return true;
    _text += '!';
    return false;
  }

  CARD_Parser* parser() const { return _parser.get(); }
  const std::string& text() const { return _text; }

 private:
  static void writeProperty(void* userData, const char* name, const char** params) {
    auto& text = *static_cast<std::string*>(userData);
    text += name;
    for (; params[0]; params += 2) {
      text.append("[").append(params[0]);
      if (params[1]) text.append("|").append(params[1]);
      text += ']';
    }
  }

  static void writeData(void* userData, const char* data, int32_t length) {
    *static_cast<std::string*>(userData) += data ? '<' + std::string(data, length) + '>' : ".";
  }

  std::string _text;
  CHandle<CARD_Parser, CARD_ParserFree> _parser{CARD_ParserCreate()};
};

}  // namespace zv::test
