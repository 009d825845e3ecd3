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
#include <vector>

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
  // The revision each of them was applied at, in the same order (see applied_operations.h).
  std::deque<std::uint64_t> applied_revisions;
  // The highest revision at which an operation no longer remembered was applied.
  std::uint64_t forgotten_through = 0;
  std::string ip{kFallbackAddress};
  std::uint16_t port = kDefaultPort;
  std::uint64_t revision = 1;
  bool comptes_modifies = false;
  bool invitations_modifiees = false;

  // Changes the server made to accounts and invitations that the owner has not confirmed
  // yet, kept so that they can be laid again over a later copy (after a restart).
  struct PendingAccount {
    Json fields;  // credential fields and `premier_acces`
    std::uint64_t seq = 0;
  };
  struct PendingStatut {
    std::string statut;
    std::uint64_t seq = 0;
  };
  std::map<std::string, PendingAccount> comptes_en_attente;     // account id
  std::map<std::string, PendingStatut> invitations_en_attente;  // invitation code
  bool pending_restored = false;  // the pending-changes file was read in this process

  // Every change waiting for the owner (queued change, account, invitation) carries the
  // sequence number it was given; a pull hands everything up to `sequence` over under
  // that mark, and only the owner's confirmation of the mark removes it.
  std::uint64_t sequence = 0;
  // Names the numbering `sequence` belongs to: drawn when a numbering starts anew (no
  // pending-changes file), so that the owner never takes a new change for one it applied.
  std::string series;
  std::uint64_t handed_mark = 0;  // the last mark handed over by this process

  // When the state file was last stored: session activity is written at most this often.
  std::int64_t state_stored_ms = 0;

  // State files found unreadable, set aside under a name that says so, for the owner to
  // see in the sharing status. One that could not be moved stays in place and is never
  // written over: each store tries to move it again, and fails until it can.
  struct UnreadableFile {
    std::string fichier;      // "wifi_state.json" or "wifi_pending.json"
    std::string mis_de_cote;  // the path it was moved to (UTF-8), empty while it stays
    std::int64_t le_ms = 0;
  };
  std::vector<UnreadableFile> fichiers_illisibles;
  // The pending-changes file was unreadable: the operations the state file lists as
  // applied may be among those lost, so they are not taken from it until this process
  // has stored its own list.
  bool applied_file_untrusted = false;

  SignInThrottle sign_in_failures;  // per identifier and client address
  SignInThrottle sign_in_identifier{kFreeIdentifierFailures,
                                    kLongestIdentifierDelayMs.count()};  // per identifier
  SignInThrottle invitation_failures{kFreeInvitationFailures, kLongestSignInDelayMs.count(),
                                     kLongestSignInDelayMs.count()};  // per client address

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
