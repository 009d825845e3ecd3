// The desktop application: the host with the platform's own update environment.
#include "host_start.h"

int main(int argc, char** argv) {
  return mavelo::run_host(argc, argv, mavelo::HostSeams{});
}
