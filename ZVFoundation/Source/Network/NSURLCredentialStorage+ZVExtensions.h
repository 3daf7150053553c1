#pragma once

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Security/SecKeychain.h"
#include "ZVFoundation/Platform/URLLoading/NSURLCredentialStorage.h"

namespace zv {

/// The item's account and password, as a credential without persistence; either is nil when it is
/// not UTF-8. Nil, with the keychain's status in `NSOSStatusErrorDomain`, when it cannot be read.
ZV_EXPORT Ref<NSURLCredential> credentialForKeychainItem(const Ref<SecKeychainItem>& item,
                                                         Ref<NSError>* error = nullptr);

/// The credential of the member account: the generic password of the service "iTools" for the
/// account that the default "iToolsMember" names, or for any account when it names none. Fails as
/// `credentialForKeychainItem` does.
ZV_EXPORT Ref<NSURLCredential> credentialForMobileMe(Ref<NSError>* error = nullptr);
/// An older name of `credentialForMobileMe`.
ZV_EXPORT Ref<NSURLCredential> credentialForDotMac();

/// The storage's own credentials by user name. When it has none, the keychain's newest internet
/// password for an "ftp", "ftps" or "sftp" space; else an empty dictionary. Nil for a space without
/// a host, and when the keychain cannot be searched.
ZV_EXPORT Ref<NSDictionary> credentialsForProtectionSpaceDiggingALittleDeeper(
    const NSURLCredentialStorage& self, const Ref<NSURLProtectionSpace>& space);

/// Sets the credential in the storage. A permanent password for an "ftps" or "sftp" space also goes
/// into the keychain, in place of the user's earlier one, unless UTF-8 cannot hold it, its user or
/// the host exactly. Where its password cannot be written there (UTF-8 cannot hold it, or the
/// keychain does not take it), the user's earlier one is removed, and the log says so when it
/// cannot be. Raises nothing and reports nothing to the caller.
ZV_EXPORT void setCredentialReally(NSURLCredentialStorage& self, const Ref<NSURLCredential>& credential,
                                   const Ref<NSURLProtectionSpace>& space);

}  // namespace zv
