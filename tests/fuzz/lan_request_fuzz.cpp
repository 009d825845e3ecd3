// libFuzzer target: arbitrary bytes as one request, read and routed against a small
// sharing state with a signed-in collaborator (so the authenticated routes are reached).
#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "request_assembly.h"
#include "request_router.h"
#include "snapshot_routes.h"

namespace {

using mavelo::AssetEntry;
using mavelo::AssetTable;
using namespace mavelo::lan;

std::string compress(const std::string& body) {
  std::string packed(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
  std::size_t size = packed.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                        reinterpret_cast<const std::uint8_t*>(body.data()), &size,
                        reinterpret_cast<std::uint8_t*>(packed.data()));
  packed.resize(size);
  return packed;
}

const std::string kPage = "<html><head></head><body></body></html>";
const std::string kPacked = compress(kPage);
const AssetEntry kEntries[] = {
    {"/index.html", reinterpret_cast<const std::uint8_t*>(kPacked.data()), kPacked.size(),
     kPage.size()},
};
const AssetTable kAssets{kEntries};
constexpr std::string_view kToken =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

const Json& start_snapshot() {
  static const Json snapshot = Json::parse(R"({
      "comptes": [{"id": "c1", "identifiant": "awa", "role": "gestionnaire", "actif": true,
                   "pin_hash_hex": "p1", "premier_acces": true}],
      "invitations": [{"code": "123456", "collaborateur_id": "c1"}],
      "tables": {"actes": [{"id": "r1", "version_enregistrement": 2}]}})");
  return snapshot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A fresh state for every input, so that a crash reproduces from its input alone.
  SharedHostState shared;
  SharingServices services;
  services.now = [] { return std::int64_t{1'769'846'709'042}; };
  services.new_token = [] { return std::string(kToken); };
  apply_snapshot(shared.state, start_snapshot());
  // One usable session, so that the snapshot and change routes run.
  shared.state.sessions.push_back({{"token", kToken},
                                   {"compte_id", "c1"},
                                   {"derniere_activite_ms", 1'769'846'709'000},
                                   {"expire_le_ms", 1'769'900'000'000},
                                   {"revoquee", false}});

  // The bytes as one connection delivers them, then the peer closes.
  RequestAssembly assembly;
  auto progress = assembly.add(std::string_view(reinterpret_cast<const char*>(data), size));
  if (progress == RequestAssembly::Progress::NeedMore) progress = assembly.input_ended();
  if (progress != RequestAssembly::Progress::Complete) return 0;
  HttpRequest request = assembly.take_request();
  if (request.bearer == "T") request.bearer = std::string(kToken);

  const std::string wire = serialize(serve_request(shared, services, kAssets, request));
  if (wire.find("\r\n\r\n") == std::string::npos) __builtin_trap();
  return 0;
}
