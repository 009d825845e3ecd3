/*
 * Builds the response head that both test servers send, and reads back the host list that
 * certificate setup wrote.
 */
#include <fstream>

#include "https_test_server.h"

namespace mavelo::test {

std::string answer_head(const TestAnswer& answer) {
  // A slow answer announces a thousand times its real length, so a 5-byte body claims 5000 and the
  // client keeps waiting.
  const std::size_t announced = answer.slow ? answer.body.size() * 1000 : answer.body.size();
  std::string out = "HTTP/1.1 " + std::to_string(answer.status) +
                    " Test\r\nContent-Length: " + std::to_string(announced) +
                    "\r\nConnection: close\r\n";
  for (const auto& h : answer.headers) out += h + "\r\n";
  out += "\r\n";
  return out;
}

std::vector<std::string> certificate_hosts(const std::filesystem::path& folder) {
  std::ifstream in(folder / "hosts");
  std::vector<std::string> hosts;
  // Reads one host name per line and skips blank lines; a missing file yields an empty list.
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) hosts.push_back(line);
  }
  return hosts;
}

}  // namespace mavelo::test
