/*
 * Turns SDL's locale list into names, keeping its order.
 */
#include "platform/sdl/SdlLanguages.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_locale.h>

namespace platform::sdl {

std::vector<std::string> SdlLanguages::Locales() const {
  std::vector<std::string> out;
  if (SDL_WasInit(0) != 0)
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
      for (const SDL_Locale* l = list; l->language; ++l) {
        std::string name = l->language;
        // Country may be null: "pt" with "BR" gives "pt_BR", otherwise "pt".
        if (l->country) name += std::string("_") + l->country;
        out.push_back(std::move(name));
      }
      // Frees the strings too, hence the copies above.
      SDL_free(list);
    }
  if (out.empty()) out = EnvironmentLanguages().Locales();
  return out;
}

}  // namespace platform::sdl
