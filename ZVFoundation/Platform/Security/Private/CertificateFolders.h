#pragma once

#include "ZVFoundation/Platform/Files/Private/OwnFolders.h"
#include "ZVFoundation/Platform/Security/SecCertificate.h"

namespace zv {

/// `userCertificatesDirectory`, opened under the rule of `openOwnFolder`: certificates in a folder that
/// another user could have planted would vouch for whatever that user likes.
FileDescriptor openUserCertificatesFolder(CertificateStanding standing, MissingFolders missing);

}  // namespace zv
