#pragma once

#include "ZVFoundation/Platform/Files/Private/OwnFolders.h"
#include "ZVFoundation/Platform/Security/SecCertificate.h"

namespace zv {

/// `userCertificatesDirectory`, opened to be written under the rule of `openOwnFolder`, and made
/// when it is missing: certificates in a folder that another user could have planted would vouch
/// for whatever that user likes.
FileDescriptor openUserCertificatesFolder(CertificateStanding standing);

/// `userCertificatesDirectory`, opened to be read under the rule of `readOwnFolder`, which judges
/// groups by `verdicts`, or by verdicts of its own when none are given.
OwnReading readUserCertificatesFolder(CertificateStanding standing, const char* consequence,
                                      std::shared_ptr<GroupVerdicts> verdicts = nullptr);

}  // namespace zv
