#pragma once
// The texts of the online services' dialogs, from the language files.
#include "localisation/Texts.h"

namespace Quillet::Scripts::Online {

using OnlineTextKey = Localization::TextId;

inline constexpr OnlineTextKey kTextNoNetworkUpload = OnlineTextKey::NoNetworkUpload;
inline constexpr OnlineTextKey kTextNoNetworkDownload = OnlineTextKey::NoNetworkDownload;
inline constexpr OnlineTextKey kTextNotSignedIn = OnlineTextKey::NotSignedIn;
inline constexpr OnlineTextKey kTextSynchronized = OnlineTextKey::Synchronized;
inline constexpr OnlineTextKey kTextSaved = OnlineTextKey::Saved;
inline constexpr OnlineTextKey kTextLoginSuccessful = OnlineTextKey::LoginSuccessful;
inline constexpr OnlineTextKey kTextSignInFailed = OnlineTextKey::SignInFailed;
inline constexpr OnlineTextKey kTextNoAnswer = OnlineTextKey::NoAnswer;
inline constexpr OnlineTextKey kTextReadFailed = OnlineTextKey::ReadFailed;
inline constexpr OnlineTextKey kTextWriteFailed = OnlineTextKey::WriteFailed;

// The text of the key in the language loaded now (see localisation/Texts.h).
inline Localization::LocalText OnlineText(OnlineTextKey t) { return Localization::Tr(t); }

}  // namespace Quillet::Scripts::Online
