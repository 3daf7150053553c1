#pragma once

/// \file
/// A streaming parser for the content lines of vCard and iCalendar text. This header is also C.
///
///     CARD_Parser* parser = CARD_ParserCreate();
///     CARD_SetPropHandler(parser, on_property);
///     CARD_SetDataHandler(parser, on_value);
///     int ok = CARD_Parse(parser, text, length, 1);
///     CARD_ParserFree(parser);
///
/// The parser unfolds lines, splits each into name, parameters and value, and decodes values marked
/// QUOTED-PRINTABLE or BASE64. `ENCODING=b` and backslashes in values are left to the caller. It
/// works on bytes, whatever the locale. A function that can fail gives -1 for success and 0 for
/// failure. A record serves one thread at a time.

#include <stdint.h>

#include "ZVFoundation/Platform/Objects/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Called at the colon of a content line. `params` holds name, value, name, value, ... and ends with
/// two null pointers; a parameter without a value has a null one, and a quoted value keeps its
/// quotes. All of it is valid only during the call.
typedef void (*CARD_PropHandler)(void* user_data, const char* name, const char** params);

/// Called with the whole decoded value, unless that is empty, and then with null and 0. The bytes
/// have no terminator and are valid only during the call.
typedef void (*CARD_DataHandler)(void* user_data, const char* data, int32_t length);

/// An offset into the line while that may still move, a pointer once the property part has ended.
typedef union CARD_Slot {
  int64_t offset;
  const char* text;
} CARD_Slot;

typedef struct CARD_Param {
  CARD_Slot name;
  CARD_Slot value;  ///< Zero when the parameter has no value.
} CARD_Param;

enum CARD_State {
  CARD_STATE_NAME,
  CARD_STATE_BEFORE_PARAM,
  CARD_STATE_PARAM_NAME,
  CARD_STATE_BEFORE_PARAM_VALUE,
  CARD_STATE_PARAM_VALUE,
  CARD_STATE_VALUE
};

enum CARD_Encoding {
  CARD_ENCODING_NONE,
  CARD_ENCODING_QUOTED_PRINTABLE,
  CARD_ENCODING_BASE64,
  CARD_ENCODING_8BIT
};

/// The parser's record. A flag is 0 or -1.
typedef struct CARD_Parser {
  int32_t newline_pending;  ///< A line feed is held back, since the next byte may fold it.
  int32_t folding;          ///< The blank that folds the pending line feed has been dropped.
  char* line;               ///< The name and parameters, each ended by a NUL; later the value.
  int32_t line_size;
  int32_t line_len;
  int32_t state;       ///< A `CARD_State`.
  int32_t skip_space;  ///< The value has not begun yet.
  CARD_Param* params;
  int32_t param_count;
  int32_t escaped;     ///< The next character of a parameter value follows a backslash.
  int32_t in_quotes;   ///< Inside the double quotes of a parameter value.
  int32_t encoding;    ///< A `CARD_Encoding`.
  int32_t qp_pending;  ///< Inside a quoted-printable escape.
  char group[4];       ///< The characters of an unfinished escape or base-64 group.
  int32_t group_len;
  void* user_data;
  CARD_PropHandler prop_handler;
  CARD_DataHandler data_handler;

  int32_t param_capacity;
  /// What follows a colon or semicolon in quotes, kept unread until the quote closes or the line ends.
  char* held;
  int32_t held_size;
  int32_t held_len;
  int32_t held_escaped;    ///< The held text ends with a backslash that escapes.
  int32_t quote_unclosed;  ///< The line ended inside quotes, which then protect white space only.
} CARD_Parser;

/// Null when memory is short.
ZV_EXPORT CARD_Parser* CARD_ParserCreate(void);
/// Null is allowed. A callback must not free its parser.
ZV_EXPORT void CARD_ParserFree(CARD_Parser* parser);

/// Feeds one chunk; the callbacks are the same wherever the text is split. `is_final` ends the last
/// line. Fails, leaving the rest of the chunk unread, on an empty parameter or parameter value, on
/// base 64 that does not decode, and when memory is short. Feeding may go on afterwards.
ZV_EXPORT int32_t CARD_Parse(CARD_Parser* parser, const char* bytes, uint64_t length, int32_t is_final);

ZV_EXPORT void CARD_SetUserData(CARD_Parser* parser, void* user_data);
ZV_EXPORT void* CARD_GetUserData(CARD_Parser* parser);
/// Without this callback the parameters are not looked at, so no value is decoded.
ZV_EXPORT void CARD_SetPropHandler(CARD_Parser* parser, CARD_PropHandler handler);
ZV_EXPORT void CARD_SetDataHandler(CARD_Parser* parser, CARD_DataHandler handler);
ZV_EXPORT const char* CARD_ParserVersion(void);

/// \name The steps of the machine
/// @{

/// Reads one byte of text that has been unfolded already.
ZV_EXPORT int32_t vcard_process_char(CARD_Parser* parser, int32_t character);
/// When the line cannot grow, it is dropped.
ZV_EXPORT int32_t vcard_add_char_to_line(CARD_Parser* parser, int32_t character);
/// Starts a new line. A line buffer of more than 1024 bytes is freed.
ZV_EXPORT void vcard_clear_line(CARD_Parser* parser);
/// Reports the name and parameters, and starts the value.
ZV_EXPORT int32_t vcard_end_prop(CARD_Parser* parser);
/// Adds a parameter without a value. When the array cannot grow, it is dropped.
ZV_EXPORT int32_t card_add_param(CARD_Parser* parser, int64_t name_offset);
/// Gives the last parameter a value; fails when there is none.
ZV_EXPORT int32_t card_set_paramvalue(CARD_Parser* parser, int64_t value_offset);
/// @}

/// Upper-cases the ASCII letters in place, and gives `text`.
ZV_EXPORT char* strupr(char* text);
/// `strcmp` of the two texts in upper case.
ZV_EXPORT int strcmpi(const char* left, const char* right);
/// The six bits of a base-64 character; 255 for any other.
ZV_EXPORT int32_t Base64ToOrd(int32_t character);

#ifdef __cplusplus
}
#endif
