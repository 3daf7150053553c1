#include <cstdint>
#include <cstdlib>

#include "Tests/VCard/Transcript.h"

/// The first byte chooses a chunk size. Feeding single bytes also rules out the runs that the parser
/// takes at once from a longer chunk.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zv::test::Transcript;
  if (size == 0) return 0;
  const std::size_t chunkSize = data[0] + 2U;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string whole = Transcript::of(text);
  if (Transcript::of(text, 1) != whole || Transcript::of(text, chunkSize) != whole) std::abort();

  Transcript heedless;  // A record stays usable after a failure.
  for (std::size_t at = 0; at < text.size(); at += chunkSize) heedless.feed(text.substr(at, chunkSize));
  heedless.feed("", true);
  return 0;
}
