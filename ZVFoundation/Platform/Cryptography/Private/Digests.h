#pragma once

#include "ZVFoundation/Platform/Cryptography/Private/Context.h"
#include "ZVFoundation/Platform/Cryptography/Private/Keys.h"

namespace zv::crypto {

std::unique_ptr<StagedContext> makeDigest(CSSMAlgorithm algorithm);

/// Signs or verifies, as the operation that is started says.
std::unique_ptr<StagedContext> makeSignature(CSSMAlgorithm algorithm, Key key);

}  // namespace zv::crypto
