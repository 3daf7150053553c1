/* Compiled as C, to show that the parser's header and its linkage serve a C program. */

#include <string.h>

#include "ZVFoundation/Source/VCard/CardParser.h"

static void add_length(void* total, const char* data, int32_t length) {
  if (data) *(int*)total += length;
}

int count_value_bytes_in_c(const char* text) {
  int total = 0;
  CARD_Parser* parser = CARD_ParserCreate();
  CARD_SetUserData(parser, &total);
  CARD_SetDataHandler(parser, add_length);
  if (CARD_GetUserData(parser) != &total || !CARD_Parse(parser, text, strlen(text), 1)) total = -1;
  CARD_ParserFree(parser);
  return total;
}
