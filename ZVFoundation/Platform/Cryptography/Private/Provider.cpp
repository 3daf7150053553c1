/*
 * Serves the provider's calls by turning a handle into a live object, running the matching method
 * on it and turning exceptions into results. Attaching puts an Attachment in one table. Creating a
 * context builds it against that attachment and puts it in the other table, where it holds a share
 * of the attachment. Staged and one-call operations pass through runStep, which hands output to
 * the caller once the step has succeeded, while key generation and derivation go straight to
 * withContext. The tables are shared by all threads, so a caller attaches first, then creates a
 * context, then operates on it.
 */
#include "ZVFoundation/Platform/Cryptography/Private/Provider.h"

#include "ZVFoundation/Platform/Cryptography/Private/Attachment.h"
#include "ZVFoundation/Platform/Cryptography/Private/Ciphers.h"
#include "ZVFoundation/Platform/Cryptography/Private/Digests.h"
#include "ZVFoundation/Platform/Cryptography/Private/KeyMakers.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"

namespace zv {
namespace {

using namespace crypto;

// The minor number is not compared: 2.0 and 2.9 both pass, while 1.9 and 3.0 are turned away.
constexpr uint32_t kSupportedMajorVersion = 2;

// One entry of the context table. Members are destroyed in reverse order, so the context goes
// before its share of the attachment does; keep `attachment` declared first.
struct OpenContext {
  std::shared_ptr<Attachment> attachment;
  std::unique_ptr<Context> context;
  // Held for the whole of each operation on the context. It does not guard the attachment, which
  // other contexts can reach at the same moment under their own mutexes.
  std::mutex mutex;
};

// Each table carries the error that belongs to its kind of handle, so a caller can tell a bad
// provider handle from a bad context handle.
struct Handles {
  HandleTable<Attachment, CSSM_ERROR_INVALID_PROVIDER_HANDLE> attachments;
  HandleTable<OpenContext, CSSM_ERROR_INVALID_CONTEXT> contexts;
};

// Built on first use. The language makes the initialisation of a local static thread-safe, so the
// first calls may come from several threads at once.
Handles& handles() {
  static Immortal<Handles> handles;
  return *handles;
}

void requireSupported(CSSMVersion version) {
  require(version.major == kSupportedMajorVersion, CSSM_ERROR_INCOMPATIBLE_VERSION);
}

/// Gives a handle to the context that `makeContext` makes for the attachment.
template <class Factory>
CSSMResult createContext(CSSMProviderHandle provider, CSSMContextHandle& handle, Factory makeContext) {
  return resultOf([&] {
    auto open = std::make_shared<OpenContext>();
    open->attachment = handles().attachments.find(provider);
    open->context = makeContext(*open->attachment);
    // Comes last, so that a factory that throws leaves neither a half-made entry in the table nor
    // a changed `handle`.
    handle = handles().contexts.add(std::move(open));
  });
}

/// Gives `body` the context, which must be a `Kind`, to itself, along with its attachment.
template <class Kind, class Body>
CSSMResult withContext(CSSMContextHandle handle, Body body) {
  return resultOf([&] {
    // This share keeps the context and its attachment alive until the call ends, even if another
    // thread deletes the context or detaches meanwhile. It must be declared before the lock, so
    // that the mutex is released before the entry that contains it can be destroyed.
    const auto open = handles().contexts.find(handle);
    const std::lock_guard lock(open->mutex);
    // The handle may be valid yet belong to another kind of context. The cast then gives null, and
    // the call fails before `body` runs.
    body(*required(dynamic_cast<Kind*>(open->context.get()), CSSM_ERROR_INVALID_CONTEXT), *open->attachment);
  });
}

/// Runs one step of an operation. What it puts out goes to `item`, for an operation that has output.
template <class Step>
CSSMResult runStep(CSSMContextHandle handle, CSSMData* item, Step step) {
  return withContext<StagedContext>(handle, [&](StagedContext& context, const Attachment& attachment) {
    Output output(attachment.memory());
    step(context, output);
    // Reached only when the step did not throw, so a failed step leaves the caller's item as it
    // was. A null `item` marks a step whose caller expects no output, such as an init.
    if (item) *item = output.handOver();
  });
}

CSSMResult start(CSSMContextHandle handle, Operation operation) {
  return runStep(handle, nullptr, [&](StagedContext& context, Output&) { context.start(operation); });
}

CSSMResult update(CSSMContextHandle handle, Operation operation, CSSMData input, CSSMData* item = nullptr) {
  return runStep(handle, item, [&](StagedContext& context, Output& output) {
    context.update(operation, bytesOf(input), output);
  });
}

// `signature` matters to verification alone; the other operations leave it at its empty default.
CSSMResult finish(CSSMContextHandle handle, Operation operation, CSSMData* item, CSSMData signature = {}) {
  return runStep(handle, item, [&](StagedContext& context, Output& output) {
    context.finish(operation, output, bytesOf(signature));
  });
}

CSSMResult runWhole(CSSMContextHandle handle, Operation operation, CSSMData input, CSSMData* item,
                    CSSMData signature = {}) {
  return runStep(handle, item, [&](StagedContext& context, Output& output) {
    context.runWhole(operation, bytesOf(input), output, bytesOf(signature));
  });
}

}  // namespace

CSSMResult CSSM_Init(CSSMVersion version, const CSSMGuid&) {
  return resultOf([&] {
    requireSupported(version);
    // Makes the library context now, so that a failure to set up OpenSSL is reported here and not
    // by the first operation.
    libraryContext();
  });
}

CSSMResult CSSM_ModuleAttach(CSSMVersion version, const CSSMMemoryFunctions& memory,
                             CSSMProviderHandle& provider) {
  return resultOf([&] {
    requireSupported(version);
    provider =
        static_cast<CSSMProviderHandle>(handles().attachments.add(std::make_shared<Attachment>(memory)));
  });
}

CSSMResult CSSM_ModuleDetach(CSSMProviderHandle provider) {
  return resultOf([&] {
    // Taking the handle out first stops new lookups of it. The returned share also keeps the
    // attachment alive while its contexts are found by comparing pointers. A context that is in
    // use on another thread lasts until that call returns.
    const auto attachment = handles().attachments.remove(provider);
    handles().contexts.removeIf([&](const OpenContext& open) { return open.attachment == attachment; });
  });
}

CSSMResult CSSM_CSP_CreateSymmetricContext(CSSMProviderHandle provider, CSSMMode mode, const CSSMKey& key,
                                           CSSMData iv, CSSMPadding padding, CSSMContextHandle& context) {
  return createContext(provider, context, [&](const Attachment& attachment) {
    return makeSymmetricCipher(attachment.importKey(key), mode, padding, bytesOf(iv));
  });
}

CSSMResult CSSM_CSP_CreateAsymmetricContext(CSSMProviderHandle provider, const CSSMKey& key,
                                            CSSMPadding padding, CSSMContextHandle& context) {
  return createContext(provider, context, [&](const Attachment& attachment) {
    return makeAsymmetricCipher(attachment.importKey(key), padding);
  });
}

CSSMResult CSSM_CSP_CreateDigestContext(CSSMProviderHandle provider, CSSMAlgorithm algorithm,
                                        CSSMContextHandle& context) {
  return createContext(provider, context, [&](const Attachment&) { return makeDigest(algorithm); });
}

CSSMResult CSSM_CSP_CreateSignatureContext(CSSMProviderHandle provider, CSSMAlgorithm algorithm,
                                           const CSSMKey& key, CSSMContextHandle& context) {
  return createContext(provider, context, [&](const Attachment& attachment) {
    return makeSignature(algorithm, attachment.importKey(key));
  });
}

CSSMResult CSSM_CSP_CreateKeyGenContext(CSSMProviderHandle provider, CSSMAlgorithm algorithm,
                                        uint32_t keySizeInBits, const CSSMData* parameters,
                                        CSSMContextHandle& context) {
  return createContext(provider, context, [&](const Attachment&) {
    auto generator = std::make_unique<KeyPairGenerator>(algorithm, keySizeInBits);
    // Adopted before the context gets its handle, so bad parameters fail the creation and not a
    // later key generation.
    if (parameters) generator->adoptParameters(bytesOf(*parameters));
    return generator;
  });
}

CSSMResult CSSM_CSP_CreateDeriveKeyContext(CSSMProviderHandle provider, const CSSMDerivation& derivation,
                                           CSSMContextHandle& context) {
  return createContext(provider, context, [&](const Attachment& attachment) {
    // Without a base key, as for PBKDF2, the deriver gets an empty Key: a zeroed header and no
    // material.
    Key baseKey = derivation.baseKey ? attachment.importKey(*derivation.baseKey) : Key();
    return std::make_unique<KeyDeriver>(derivation, std::move(baseKey));
  });
}

CSSMResult CSSM_GenerateAlgorithmParams(CSSMContextHandle context, CSSMData& parameters) {
  return withContext<KeyPairGenerator>(context, [&](KeyPairGenerator& generator, Attachment& attachment) {
    parameters = attachment.exportBytes(generator.generateParameters());
  });
}

CSSMResult CSSM_GenerateKeyPair(CSSMContextHandle context, CSSMKeyPolicy publicPolicy, CSSMKey& publicKey,
                                CSSMKeyPolicy privatePolicy, CSSMKey& privateKey) {
  return withContext<KeyPairGenerator>(context, [&](KeyPairGenerator& generator, Attachment& attachment) {
    KeyPairGenerator::Pair pair = generator.generatePair();
    // Kept in a local record until the private key is exported too, so that the caller never
    // receives half a pair.
    CSSMKey publicRecord = attachment.exportKey(std::move(pair.publicKey), publicPolicy);
    try {
      privateKey = attachment.exportKey(std::move(pair.privateKey), privatePolicy);
    } catch (...) {
      // The public key already belongs to the attachment's caller-facing records, and nobody else
      // knows of this one. It is released here before the same exception goes on to become the
      // result.
      attachment.freeKey(publicRecord);
      throw;
    }
    publicKey = publicRecord;
  });
}

CSSMResult CSSM_DeriveKey(CSSMContextHandle context, CSSMData parameter, CSSMKeyPolicy policy, CSSMKey& key) {
  // The deriver is taken as const: what varies from call to call is the parameter and the policy,
  // not the context.
  return withContext<KeyDeriver>(context, [&](const KeyDeriver& deriver, Attachment& attachment) {
    key = attachment.exportKey(deriver.derive(bytesOf(parameter)), policy);
  });
}

CSSMResult CSSM_FreeKey(CSSMProviderHandle provider, CSSMKey& key) {
  // The share returned by the lookup lasts to the end of the statement, so a detach on another
  // thread cannot destroy the attachment during the release.
  return resultOf([&] { handles().attachments.find(provider)->freeKey(key); });
}

CSSMResult CSSM_EncryptData(CSSMContextHandle context, CSSMData input, CSSMData& output) {
  return runWhole(context, Operation::encrypt, input, &output);
}

CSSMResult CSSM_EncryptDataInit(CSSMContextHandle context) { return start(context, Operation::encrypt); }

CSSMResult CSSM_EncryptDataUpdate(CSSMContextHandle context, CSSMData input, CSSMData& output) {
  return update(context, Operation::encrypt, input, &output);
}

CSSMResult CSSM_EncryptDataFinal(CSSMContextHandle context, CSSMData& remainder) {
  return finish(context, Operation::encrypt, &remainder);
}

CSSMResult CSSM_DecryptData(CSSMContextHandle context, CSSMData input, CSSMData& output) {
  return runWhole(context, Operation::decrypt, input, &output);
}

CSSMResult CSSM_DecryptDataInit(CSSMContextHandle context) { return start(context, Operation::decrypt); }

CSSMResult CSSM_DecryptDataUpdate(CSSMContextHandle context, CSSMData input, CSSMData& output) {
  return update(context, Operation::decrypt, input, &output);
}

CSSMResult CSSM_DecryptDataFinal(CSSMContextHandle context, CSSMData& remainder) {
  return finish(context, Operation::decrypt, &remainder);
}

CSSMResult CSSM_DigestData(CSSMContextHandle context, CSSMData input, CSSMData& digest) {
  return runWhole(context, Operation::digest, input, &digest);
}

CSSMResult CSSM_DigestDataInit(CSSMContextHandle context) { return start(context, Operation::digest); }

CSSMResult CSSM_DigestDataUpdate(CSSMContextHandle context, CSSMData input) {
  // No item is passed, since the digest is handed out by the final call.
  return update(context, Operation::digest, input);
}

CSSMResult CSSM_DigestDataFinal(CSSMContextHandle context, CSSMData& digest) {
  return finish(context, Operation::digest, &digest);
}

CSSMResult CSSM_SignData(CSSMContextHandle context, CSSMData input, CSSMData& signature) {
  return runWhole(context, Operation::sign, input, &signature);
}

CSSMResult CSSM_SignDataInit(CSSMContextHandle context) { return start(context, Operation::sign); }

CSSMResult CSSM_SignDataUpdate(CSSMContextHandle context, CSSMData input) {
  return update(context, Operation::sign, input);
}

CSSMResult CSSM_SignDataFinal(CSSMContextHandle context, CSSMData& signature) {
  return finish(context, Operation::sign, &signature);
}

CSSMResult CSSM_VerifyData(CSSMContextHandle context, CSSMData input, CSSMData signature) {
  // There is no output item: the answer to a verification is the result code alone.
  return runWhole(context, Operation::verify, input, nullptr, signature);
}

CSSMResult CSSM_VerifyDataInit(CSSMContextHandle context) { return start(context, Operation::verify); }

CSSMResult CSSM_VerifyDataUpdate(CSSMContextHandle context, CSSMData input) {
  return update(context, Operation::verify, input);
}

CSSMResult CSSM_VerifyDataFinal(CSSMContextHandle context, CSSMData signature) {
  return finish(context, Operation::verify, nullptr, signature);
}

}  // namespace zv

CSSMResult CSSM_DeleteContext(CSSMContextHandle context) {
  // Gives up the table's share without taking the context's mutex, so it does not wait for an
  // operation in progress. That operation holds its own share and finishes normally.
  return zv::crypto::resultOf([&] { zv::handles().contexts.remove(context); });
}
