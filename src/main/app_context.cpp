/*
 * Assembles the main window's start-up context from the identity constants and the embedded asset
 * table, including the content security policy text.
 */
#include "app_context.h"

#include <stdexcept>

#include "identity.h"

namespace mavelo {

std::string content_security_policy() {
  const std::string publisher = identity::kPublisherHost;
  const std::string own = std::string(identity::kUriScheme) + "://" + identity::kUriHost;
  return "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; "
         "img-src 'self' data: blob:; "
         "font-src 'self' data:; "
         "connect-src 'self' https://" +
         publisher + " https://www." + publisher + " " + own + " http://" + identity::kUriHost +
         ".localhost https://" + identity::kUriHost +
         ".localhost http://127.0.0.1:* http://localhost:*";
}

AppContext build_app_context() {
  AppContext ctx;
  ctx.product_name = identity::kProductName;
  ctx.version = identity::kVersion;
  ctx.identifier = identity::kIdentifier;
  ctx.uri_scheme = identity::kUriScheme;
  ctx.uri_host = identity::kUriHost;
  ctx.window = WindowDescription{identity::kWindowLabel,    identity::kProductName,
                                 identity::kStartPage,      identity::kWindowWidth,
                                 identity::kWindowHeight,   identity::kWindowMinWidth,
                                 identity::kWindowMinHeight};
  ctx.content_security_policy = content_security_policy();
  ctx.assets = &embedded_assets();
  // find is an exact match, so the start page must be stored under exactly "/" plus its name; the
  // lookup's index.html fallback would otherwise hide its absence.
  if (ctx.assets->find("/" + ctx.window.start_page) == nullptr) {
    throw std::runtime_error("la page " + ctx.window.start_page +
                             " manque dans les fichiers intégrés");
  }
  return ctx;
}

}  // namespace mavelo
