// A certificate authority made for one test run and a server certificate it issues for
// some host names (OpenSSL command line, on the machine that builds).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mavelo::test {

// Writes ca.pem, server.pem and server.key into `folder`.
inline void make_certificates_with_openssl(const std::filesystem::path& folder,
                                           const std::vector<std::string>& hosts) {
  std::filesystem::create_directories(folder);
  std::string names;
  for (const auto& host : hosts) names += (names.empty() ? "DNS:" : ",DNS:") + host;
  std::ofstream(folder / "ext.cnf") << "subjectAltName=" << names << "\n";
  const std::string d = folder.string();
  const std::string script =
      "cd '" + d + "' && " +
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
      "-subj '/CN=Autorite de test' -keyout ca.key -out ca.pem && "
      "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
      "-subj '/CN=" +
      hosts.front() +
      "' -keyout server.key -out server.csr && "
      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
      "-extfile ext.cnf -out server.pem";
  if (std::system((script + " >/dev/null 2>&1").c_str()) != 0) {  // NOLINT(cert-env33-c)
    throw std::runtime_error("test certificates could not be made");
  }
}

}  // namespace mavelo::test
