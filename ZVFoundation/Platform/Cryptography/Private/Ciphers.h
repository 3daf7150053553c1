#pragma once

#include "ZVFoundation/Platform/Cryptography/Private/Context.h"
#include "ZVFoundation/Platform/Cryptography/Private/Keys.h"

namespace zv::crypto {

/// A block cipher in CBC mode with padding, or a stream cipher. The key names the algorithm, which
/// takes as much of `iv` as it needs.
std::unique_ptr<StagedContext> makeSymmetricCipher(Key key, CSSMMode mode, CSSMPadding padding, Bytes iv);

/// RSA over one block, which is put out when the operation finishes.
std::unique_ptr<StagedContext> makeAsymmetricCipher(Key key, CSSMPadding padding);

}  // namespace zv::crypto
