/* Uses each of the library's C interfaces once. */

#include <ZVFoundation/Source/Core/Runtime/ZVRandom.h>
#include <ZVFoundation/Source/DataProtection/CryptographicWrappers.h>
#include <ZVFoundation/Source/DataProtection/WholeFiles.h>
#include <ZVFoundation/Source/VCard/CardParser.h>
#include <stdlib.h>
#include <string.h>

/* The seed 5489 is the reference default of MT19937, and 3499211612 is the first 32-bit number
   that it then gives. */
static int draws(void) {
  init_genrand(5489);
  return genrand_int32() == 3499211612U;
}

static void count_property(void* count, const char* name, const char** params) {
  (void)name;
  (void)params;
  /* The user data comes back as an untyped pointer, so it must point to an int that outlives the
     parse. */
  ++*(int*)count;
}

static int parses(void) {
  const char* text = "BEGIN:VCARD\r\nFN:Reader\r\nEND:VCARD\r\n";
  int count = 0;
  CARD_Parser* parser = CARD_ParserCreate();
  CARD_SetUserData(parser, &count);
  CARD_SetPropHandler(parser, count_property);
  CARD_Parse(parser, text, strlen(text), 1);
  CARD_ParserFree(parser);
  /* BEGIN and END are reported as properties just as FN is, which makes three. */
  return count == 3;
}

static int digests(void) {
  uint8_t text[] = {'a', 'b', 'c'};
  const CSSMData message = {sizeof text, text};
  CSSMData digest = {0, NULL};
  CSSMProviderHandle provider = 0;
  if (cdsaCspAttach(&provider) != CSSM_OK) return 0;
  /* The length is tested first, so memcmp reads four bytes only from a digest that has them. */
  const int is_right = cdsaDigest(provider, CSSM_ALGORITHM_SHA256, &message, &digest) == CSSM_OK &&
                       digest.length == 32 && memcmp(digest.bytes, "\xBA\x78\x16\xBF", 4) == 0;
  /* A digest that failed before it got memory leaves the pointer null, which free accepts. */
  free(digest.bytes);
  cdsaCspDetach(provider);
  return is_right;
}

int main(void) { return draws() && parses() && digests() ? EXIT_SUCCESS : EXIT_FAILURE; }
