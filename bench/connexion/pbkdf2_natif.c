/*
 * The derivation's C built natively, timed on 600,000 iterations against libcrypto's PBKDF2
 * on this machine (the ceiling: it uses the CPU's SHA instructions where there are some).
 * CPU time of this process, as the machine may be shared.
 * Built and run by bench/connexion/natif.sh, once per lane count.
 */
#include <openssl/evp.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "../../ui/security/wasm/pbkdf2_sha256.c"

static double secondes(void) {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int main(void) {
  const uint32_t iterations = 600000;
  const char *secrets[4] = {"246810", "initial1", "135790", "perso-ama"};
  const uint8_t sel[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                           0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  double debut = secondes();
  for (uint32_t v = 0; v < VOIES; ++v) {
    const size_t n = strlen(secrets[v]);
    memcpy(zone_echange(), secrets[v], n);
    memcpy(zone_echange() + n, sel, sizeof sel);
    preparer_voie(v, (uint32_t)n, sizeof sel, 1);
  }
  iterer(iterations - 1);
  const double notre = secondes() - debut;
  int justes = 1;
  double libcrypto = 0;
  for (uint32_t v = 0; v < VOIES; ++v) {
    uint8_t attendu[32];
    debut = secondes();
    PKCS5_PBKDF2_HMAC(secrets[v], (int)strlen(secrets[v]), sel, sizeof sel, (int)iterations, EVP_sha256(),
                      32, attendu);
    libcrypto += secondes() - debut;
    lire_voie(v);
    justes &= memcmp(zone_echange(), attendu, 32) == 0;
  }
  printf("%u voie(s) : ce code %.3f s pour %u dérivation(s) (%.3f s chacune), libcrypto %.3f s chacune, %s\n",
         VOIES, notre, VOIES, notre / VOIES, libcrypto / VOIES, justes ? "clés identiques" : "CLÉS DIFFÉRENTES");
  return justes ? 0 : 1;
}
