#pragma once
// The texts of the online services' dialogs and of the settings screen: language-table
// keys with their English texts (shown when no language is loaded).
#include <string>

namespace Quillet::Scripts::Online {

struct OnlineTextKey {
  int key;
  const char* english;
};

inline constexpr OnlineTextKey kTextNoNetworkUpload{400, "Unable to connect to Google server! Please check the network"};
inline constexpr OnlineTextKey kTextNoNetworkDownload{401, "Unable to connect to Google server ! Please check the network"};
inline constexpr OnlineTextKey kTextNotSignedIn{402, "You are not Sign In Google Play!"};
inline constexpr OnlineTextKey kTextSynchronized{403, "Synchronizing game successfully"};
inline constexpr OnlineTextKey kTextSaved{404, "Saved successfully"};
inline constexpr OnlineTextKey kTextLoginSuccessful{405, "Login successful, You can operate the archive"};
inline constexpr OnlineTextKey kTextSignInFailed{406, "Failed to sign in Google Play!"};
inline constexpr OnlineTextKey kTextNoAnswer{407, "Unable to connect to Google server!"};
inline constexpr OnlineTextKey kTextReadFailed{408, "The saved game could not be read. Nothing was changed."};
inline constexpr OnlineTextKey kTextWriteFailed{409, "The game could not be saved."};

// The table's text for the key; the English text when no language is loaded or the
// table has none.
std::string OnlineText(const OnlineTextKey& t);

}  // namespace Quillet::Scripts::Online
