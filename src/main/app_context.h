// Everything the main window needs, assembled once at start-up.
#pragma once

#include <string>

#include "asset_table.h"

namespace mavelo {

struct WindowDescription {
  std::string label;
  std::string title;
  std::string start_page;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string uri_scheme;  // custom scheme serving the asset table
  std::string uri_host;    // fixed host part, so the origin (and its storage) never changes
  WindowDescription window;
  std::string content_security_policy;
  const AssetTable* assets = nullptr;

  // "<scheme>://<host>/", the origin of every page of the main window.
  [[nodiscard]] std::string origin() const { return uri_scheme + "://" + uri_host; }
  [[nodiscard]] std::string start_url() const { return origin() + "/" + window.start_page; }
};

// The security policy sent with every HTML document served to the web view.
[[nodiscard]] std::string content_security_policy();

// Builds the context from the identity constants and the embedded asset table.
[[nodiscard]] AppContext build_app_context();

}  // namespace mavelo
