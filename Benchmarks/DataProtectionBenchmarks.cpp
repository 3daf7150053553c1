/*
 * Times encryption, gzip and file compression beside the same work done directly with OpenSSL and
 * zlib, and measures the memory that streaming a 1 GiB file adds. The text inputs are built on
 * first use and then shared, so both sides of a row handle the same bytes. The file rows write to
 * one output path and must not overlap. The macro has to stand before zlib.h, which then declares
 * `next_in` as a pointer to const.
 */
#define ZLIB_CONST
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <random>

#include "Benchmarks/Support/SetUp.h"
#include "Tests/Support/Environment.h"
#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Source/DataProtection/NSData+AES256.h"
#include "ZVFoundation/Source/DataProtection/NSData+Encrypted.h"
#include "ZVFoundation/Source/DataProtection/NSData+Gzip.h"
#include "ZVFoundation/Source/DataProtection/ZVDeflator.h"
#include "ZVFoundation/Source/DataProtection/ZVInflator.h"

namespace zv {
namespace {

using namespace bench;

// Adding 16 selects the gzip header and trailer: 15 + 16 = 31. The file streams pass plain
// MAX_WBITS and so use the zlib format.
constexpr int kGzipWindowBits = MAX_WBITS + 16;

using Block = CHandle<uint8_t, free>;

Block newBlock(size_t size) { return Block(static_cast<uint8_t*>(malloc(size))); }

// The generator keeps its default seed, so repeated calls make the same text. The loop ends after
// a whole event, usually past `length`, and the cut to `length` can split the last one.
Ref<NSData> calendarText(size_t length) {
  std::mt19937 generator;
  std::string text;
  while (text.size() < length) {
    text += "BEGIN:VEVENT\r\nUID:" + std::to_string(generator()) + "\r\nSUMMARY:Meeting in room " +
            std::to_string(generator() % 500) + "\r\nEND:VEVENT\r\n";
  }
  return NSData::dataWithBytes(text.data(), length);
}

const Ref<NSData>& plaintext() {
  static const Ref<NSData> data = calendarText(64 * kMebibyte);
  return data;
}

bool encryptWithBareEVP(const EVP_CIPHER* cipher) {
  const uint8_t zeros[EVP_MAX_KEY_LENGTH] = {};
  const Block output = newBlock(plaintext()->length() + EVP_MAX_BLOCK_LENGTH);
  const CHandle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> state(EVP_CIPHER_CTX_new());
  int length = 0;
  // Final writes its padding behind the bytes that Update counted in `length`, so the order
  // matters. As 64 MiB is a multiple of 16, CBC adds a full block of 16 bytes, for which the
  // buffer has extra room.
  return EVP_EncryptInit_ex2(state.get(), cipher, zeros, zeros, nullptr) &&
         EVP_EncryptUpdate(state.get(), output.get(), &length, plaintext()->bytes(),
                           static_cast<int>(plaintext()->length())) &&
         EVP_EncryptFinal_ex(state.get(), output.get() + length, &length);
}

const Ratio kPasswordEncryption("Data protection: encrypt 64 MiB / bare EVP", 1.2,
                                repeat([] { return encrypt(plaintext(), "tide"); }),
                                repeat([] { return encryptWithBareEVP(EVP_aes_128_cbc()); }));

const Ratio kKeyEncryption("Data protection: AES256EncryptWithKey 64 MiB / bare EVP", 1.2,
                           repeat([] { return AES256EncryptWithKey(plaintext(), "tide"); }),
                           repeat([] { return encryptWithBareEVP(EVP_aes_256_cbc()); }));

/// The same text in memory and in files, plain and compressed.
struct Corpus {
  Corpus() { require(ZVDeflator::runWithInputPath(plainPath, packedPath)); }

  // Members are built in the order declared, before the constructor's body: `gzipped` and
  // `plainPath` need `plain`, and the paths need `folder`.
  Ref<NSData> plain = calendarText(16 * kMebibyte);
  Ref<NSData> gzipped = gzipDeflate(plain);
  test::ScratchFolder folder;
  std::string plainPath = folder.write("plain", plain->view());
  std::string packedPath = folder / "packed";
  std::string outputPath = folder / "output";
};

const Corpus& corpus() {
  static const Corpus corpus;
  return corpus;
}

/// zlib with nothing around it, in one direction and one format.
struct BareStream : z_stream {
  // z_stream() clears the base first, because zlib reads the allocator fields while initialising;
  // null ones select its own allocator.
  BareStream(bool deflates, int windowBits) : z_stream(), _deflates(deflates) {
    require((deflates
                 ? deflateInit2(this, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY)
                 : inflateInit2(this, windowBits)) == Z_OK);
  }
  // zlib's state points back at its stream, so a copy would be unusable and would end the same
  // state twice.
  BareStream(const BareStream&) = delete;
  ~BareStream() { _deflates ? deflateEnd(this) : inflateEnd(this); }

  // Each call fills `output` from its start, so the caller finds the bytes made as `room -
  // avail_out`. `isLast` matters to deflation alone; inflation finds the end in the data.
  int run(uint8_t* output, size_t room, bool isLast) {
    next_out = output;
    avail_out = static_cast<uInt>(room);
    return _deflates ? deflate(this, isLast ? Z_FINISH : Z_NO_FLUSH) : inflate(this, Z_NO_FLUSH);
  }

 private:
  bool _deflates;
};

/// One call, into a new buffer that is known to be large enough.
bool gzipWithBareZlib(bool deflates, const Ref<NSData>& input) {
  BareStream stream(deflates, kGzipWindowBits);
  stream.next_in = input->bytes();
  stream.avail_in = static_cast<uInt>(input->length());
  // This holds either result, so one call can reach the end: inflation gives back exactly these 16
  // MiB, and the repetitive text deflates to less.
  const size_t room = corpus().plain->length();
  return stream.run(newBlock(room).get(), room, true) == Z_STREAM_END;
}

bool streamWithBareZlib(bool deflates, const std::string& inputPath) {
  constexpr size_t kChunkSize = 256 * 1024;
  const FileDescriptor input = FileDescriptor::open(inputPath, O_RDONLY);
  const FileDescriptor output = FileDescriptor::open(corpus().outputPath, O_WRONLY | O_CREAT | O_TRUNC);
  const Block chunk = newBlock(kChunkSize), block = newBlock(kChunkSize);
  BareStream stream(deflates, MAX_WBITS);
  int status = Z_OK;
  while (status == Z_OK) {
    // After a refill, `avail_in` is 0 only at the end of the file, which turns on Z_FINISH. With
    // full reads, 16 MiB takes 64 chunks and a 65th read of 0 bytes. If the last output outgrows
    // one block, deflate returns Z_OK, the next read gives 0 again, and Z_FINISH is repeated as
    // zlib demands.
    if (stream.avail_in == 0) {
      stream.next_in = chunk.get();
      stream.avail_in = static_cast<uInt>(input.read(chunk.get(), kChunkSize).value());
    }
    status = stream.run(block.get(), kChunkSize, stream.avail_in == 0);
    require(write(output.get(), block.get(), kChunkSize - stream.avail_out) >= 0);
  }
  return status == Z_STREAM_END && fsync(output.get()) == 0;
}

template <class Compressor>
bool streamWith(const std::string& inputPath) {
  return Compressor::runWithInputPath(inputPath, corpus().outputPath);
}

const Ratio kGzipDeflation("Data protection: gzipDeflate 16 MiB / bare zlib", 1.1,
                           repeat([] { return gzipDeflate(corpus().plain); }),
                           repeat([] { return gzipWithBareZlib(true, corpus().plain); }));

const Ratio kGzipInflation("Data protection: gzipInflate 16 MiB / bare zlib", 1.1,
                           repeat([] { return gzipInflate(corpus().gzipped); }),
                           repeat([] { return gzipWithBareZlib(false, corpus().gzipped); }));

const Ratio kFileDeflation("Data protection: ZVDeflator 16 MiB / bare zlib", 1.1,
                           repeat([] { return streamWith<ZVDeflator>(corpus().plainPath); }),
                           repeat([] { return streamWithBareZlib(true, corpus().plainPath); }));

const Ratio kFileInflation("Data protection: ZVInflator 16 MiB / bare zlib", 1.1,
                           repeat([] { return streamWith<ZVInflator>(corpus().packedPath); }),
                           repeat([] { return streamWithBareZlib(false, corpus().packedPath); }));

const Figure kDeflatorMemory("Data protection: ZVDeflator 1 GiB, added memory", "MiB", 16, [] {
  const test::ScratchFolder folder;
  // The file is grown outside `addedMemory`, so only the compression counts. Holding the whole
  // input would add about 1,024 MiB.
  const std::string input = growToGibibyte(folder.write("huge"));
  return addedMemory([&] { require(ZVDeflator::runWithInputPath(input, folder / "packed")); });
});

const Figure kInflatorMemory("Data protection: ZVInflator 1 GiB, added memory", "MiB", 16, [] {
  const test::ScratchFolder folder;
  require(ZVDeflator::runWithInputPath(growToGibibyte(folder.write("huge")), folder / "packed", 1));
  return addedMemory([&] { require(ZVInflator::runWithInputPath(folder / "packed", "/dev/null")); });
});

/// Inflates 1 GiB of zeros in all, as `Count` streams.
template <size_t Count>
bool inflateZeros() {
  constexpr size_t length = kGibibyte / Count;
  // Each `Count` has its own static, compressed once: 1 GiB for 1, 128 MiB for 8. Quadratic work
  // would cost 8 x 8 units for the one stream against 8 x 1 for the eight.
  static const Ref<NSData> zeros = gzipDeflate(NSData::dataWithBytesNoCopy(calloc(length, 1), length));
  for (size_t i = 0; i < Count; ++i) require(gzipInflate(zeros)->length() == length);
  return true;
}

// Linear time makes this 1, and quadratic time 8.
const Ratio kLinearInflation("Data protection: gzipInflate 1 GiB of zeros / 8 times 128 MiB", 1.5,
                             repeat(inflateZeros<1>), repeat(inflateZeros<8>));

}  // namespace
}  // namespace zv
