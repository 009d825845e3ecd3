// The LAN sharing state owned by the host for the life of the process: one record
// behind one mutex, and the server's running flag beside it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "sign_in_throttle.h"

namespace mavelo::lan {

using Json = nlohmann::json;

inline constexpr std::uint16_t kDefaultPort = 47820;
inline constexpr std::string_view kFallbackAddress = "127.0.0.1";
inline constexpr std::string_view kFallbackPackageId = "com.mavelo.civora";

struct SharingState {
  // What the owner last published.
  std::string app_nom = "MAVELO";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet{kFallbackPackageId};
  Json structure = Json::object();
  Json comptes = Json::array();
  Json invitations = Json::array();
  Json tombstones = Json::array();
  Json tables = Json::object();

  // What only the server knows.
  Json sessions = Json::array();
  Json mutations = Json::array();  // accepted changes waiting for the owner, oldest first
  std::deque<std::string> applied_op_uuids;
  std::string ip{kFallbackAddress};
  std::uint16_t port = kDefaultPort;
  std::uint64_t revision = 1;
  bool comptes_modifies = false;
  bool invitations_modifiees = false;

  // Changes the server made to accounts and invitations and the owner has not pulled
  // yet, kept so that they can be laid again over a later copy (after a restart).
  std::map<std::string, Json> comptes_en_attente;             // account id -> credential fields
  std::map<std::string, std::string> invitations_en_attente;  // code -> statut
  bool pending_restored = false;  // the pending-changes file was read in this process

  SignInThrottle sign_in_failures;

  // Serialised `tables` and `tombstones`, rebuilt only after they change.
  std::optional<std::string> tables_text;
  std::optional<std::string> tombstones_text;
  std::optional<std::uint64_t> copy_digest;  // of the two texts above, for the snapshot's ETag
  void copy_changed() {
    tables_text.reset();
    tombstones_text.reset();
    copy_digest.reset();
  }
};

struct SharedHostState {
  std::mutex mutex;  // guards `state` for a whole command or route
  SharingState state;
  std::atomic<bool> running{false};
};

}  // namespace mavelo::lan
