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
  // RSA rather than ECDSA: an ECDSA signature's length varies with its numbers, a case the
  // chain check of the Windows build's client under wine may not take (once, every download
  // from one test's server failed there, quickly, and no other test's).
  const std::string script =
      "cd '" + d + "' && " +
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 "
      "-subj '/CN=Autorite de test' -keyout ca.key -out ca.pem && "
      "openssl req -newkey rsa:2048 -nodes "
      "-subj '/CN=" +
      hosts.front() +
      "' -keyout server.key -out server.csr && "
      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
      "-extfile ext.cnf -out server.pem";
  // Every command's output is silenced, not only the last one's.
  if (std::system(("(" + script + ") >/dev/null 2>&1").c_str()) != 0) {  // NOLINT(cert-env33-c)
    throw std::runtime_error("test certificates could not be made");
  }
}

}  // namespace mavelo::test
