// What the update commands make of a transfer: its body as text, or its body in a file.
#include "https_client.h"

#include <fstream>

#include "https_transfer.h"

namespace mavelo::updates {

namespace {

constexpr std::string_view kWriteFailed = "écriture du fichier impossible";

}  // namespace

TextAnswer fetch_text(const std::string& url, const RequestOptions& options,
                      const HttpsTrust& trust) {
  TextAnswer answer;
  // This sink keeps every piece and never refuses one, so only the transfer's own errors can stop
  // it.
  const TransferOutcome outcome = transfer(
      url, options, trust,
      [&](std::string_view piece) {
        answer.body.append(piece);
        return std::string();
      },
      nullptr);
  answer.error = outcome.error;
  answer.transferred = answer.error.empty();
  if (answer.transferred) {
    answer.status = outcome.status;
  } else {
    // A failed transfer leaves status at 0 and drops any partial body, so a cut-off text is never
    // returned as an answer.
    answer.body.clear();
  }
  return answer;
}

DownloadAnswer download_to_file(const std::string& url, const std::filesystem::path& target,
                                const RequestOptions& options, const HttpsTrust& trust,
                                const ProgressFn& progress) {
  DownloadAnswer answer;
  // The file is opened before any request is made, so a target that cannot be written fails
  // without network traffic.
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  if (!file) {
    answer.error = "ouverture du fichier impossible";
    return answer;
  }
  const TransferOutcome outcome = transfer(
      url, options, trust,
      [&](std::string_view piece) {
        file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        // A failed write ends the transfer at once, with kWriteFailed as its error.
        return file ? std::string() : std::string(kWriteFailed);
      },
      progress);
  // Closing flushes buffered bytes; a flush failure after a transfer that reported no error still
  // counts as a write failure.
  file.close();
  answer.error = outcome.error;
  if (answer.error.empty() && !file) answer.error = kWriteFailed;
  answer.transferred = answer.error.empty();
  return answer;
}

}  // namespace mavelo::updates
