#include <openssl/crypto.h>

namespace zv {
namespace {

/// OpenSSL would tear itself down at exit, under threads that are still transferring or encrypting.
/// Whoever uses it first decides that, so it is decided when the library is loaded.
[[gnu::constructor]] void keepOpenSSLUntilTheEnd() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

}  // namespace
}  // namespace zv
