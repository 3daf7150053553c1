#include <stdlib.h>

#include "ZVFoundation/Source/DataProtection/CryptographicWrappers.h"
#include "ZVFoundation/Source/DataProtection/WholeFiles.h"

/// Writes the SHA-256 of one file into another, as a host that is written in C would.
int digestFileInPlainC(const char* inputPath, const char* outputPath) {
  CSSMProviderHandle provider;
  CSSMData content = {0, NULL};
  CSSMData digest = {0, NULL};
  uint64_t length;
  if (cssmStartup() != CSSM_OK || cdsaCspAttach(&provider) != CSSM_OK) return 0;

  int succeeded = readFile(inputPath, &content.bytes, &length) == 0;
  content.length = length;
  succeeded = succeeded && cdsaDigest(provider, CSSM_ALGORITHM_SHA256, &content, &digest) == CSSM_OK &&
              writeFile(outputPath, digest.bytes, (uint32_t)digest.length) == 0;
  free(content.bytes);
  free(digest.bytes);
  return cdsaCspDetach(provider) == CSSM_OK && succeeded;
}
