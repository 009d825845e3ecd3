/*
 * PBKDF2-HMAC-SHA-256 for phones that reach the office over plain http, where the page has
 * no Web Crypto. The whole iteration loop stays inside WebAssembly: one call per derivation,
 * because crossing into JavaScript at every iteration costs more than the hashing itself.
 * Built freestanding (no C library): the page copies the secret and the salt into
 * `zone_echange()`, calls `pbkdf2_sha256` and reads the key back from the same zone.
 */
#include <stddef.h>
#include <stdint.h>

#define TAILLE_ZONE 8192u

static uint8_t zone[TAILLE_ZONE];

/* The compiler may lower struct copies and clears to these calls; nothing else provides them. */
void *memcpy(void *dest, const void *src, size_t n) {
  uint8_t *d = dest;
  const uint8_t *s = src;
  while (n--) *d++ = *s++;
  return dest;
}

void *memset(void *dest, int c, size_t n) {
  uint8_t *d = dest;
  while (n--) *d++ = (uint8_t)c;
  return dest;
}

__attribute__((export_name("zone_echange"))) uint8_t *zone_echange(void) { return zone; }

__attribute__((export_name("taille_zone"))) uint32_t taille_zone(void) { return TAILLE_ZONE; }

static const uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

static const uint32_t ETAT_INITIAL[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

static inline uint32_t rotd(uint32_t x, unsigned n) { return (x >> n) | (x << (32u - n)); }

/*
 * One SHA-256 block given as 16 big-endian words already decoded. Kept a function of its own:
 * browsers first run WebAssembly with a quick baseline compiler and swap in optimised code
 * for a function only at its next call, so a loop inlined into one long call would run
 * unoptimised to the end, several times slower.
 */
__attribute__((noinline)) static void compresser(uint32_t h[8], const uint32_t bloc[16]) {
  uint32_t w[64];
  for (int t = 0; t < 16; ++t) w[t] = bloc[t];
  for (int t = 16; t < 64; ++t) {
    const uint32_t s0 = rotd(w[t - 15], 7) ^ rotd(w[t - 15], 18) ^ (w[t - 15] >> 3);
    const uint32_t s1 = rotd(w[t - 2], 17) ^ rotd(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  for (int t = 0; t < 64; ++t) {
    const uint32_t t1 = k + (rotd(e, 6) ^ rotd(e, 11) ^ rotd(e, 25)) + ((e & f) ^ (~e & g)) + K[t] + w[t];
    const uint32_t t2 = (rotd(a, 2) ^ rotd(a, 13) ^ rotd(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    k = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
  h[5] += f;
  h[6] += g;
  h[7] += k;
}

/* A message of any length fed byte by byte, for the key and the first block of each output. */
typedef struct {
  uint32_t h[8];
  uint8_t tampon[64];
  uint32_t rempli;
  uint64_t total;
} Flux;

static void compresser_octets(uint32_t h[8], const uint8_t octets[64]) {
  uint32_t bloc[16];
  for (int i = 0; i < 16; ++i) {
    bloc[i] = ((uint32_t)octets[4 * i] << 24) | ((uint32_t)octets[4 * i + 1] << 16) |
              ((uint32_t)octets[4 * i + 2] << 8) | (uint32_t)octets[4 * i + 3];
  }
  compresser(h, bloc);
}

static void flux_depuis(Flux *f, const uint32_t h[8], uint64_t deja) {
  for (int i = 0; i < 8; ++i) f->h[i] = h[i];
  f->rempli = 0;
  f->total = deja;
}

static void flux_ajouter(Flux *f, const uint8_t *octets, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    f->tampon[f->rempli++] = octets[i];
    if (f->rempli == 64) {
      compresser_octets(f->h, f->tampon);
      f->rempli = 0;
    }
  }
  f->total += n;
}

static void flux_finir(Flux *f, uint32_t empreinte[8]) {
  const uint64_t bits = f->total * 8u;
  const uint8_t un = 0x80, zero = 0;
  flux_ajouter(f, &un, 1);
  while (f->rempli != 56) flux_ajouter(f, &zero, 1);
  uint8_t longueur[8];
  for (int i = 0; i < 8; ++i) longueur[i] = (uint8_t)(bits >> (56 - 8 * i));
  flux_ajouter(f, longueur, 8);
  for (int i = 0; i < 8; ++i) empreinte[i] = f->h[i];
}

/* The HMAC states after the key block, computed once for the whole derivation. */
static void preparer_hmac(const uint8_t *cle, uint32_t n, uint32_t interne[8], uint32_t externe[8]) {
  uint8_t bloc[64];
  for (int i = 0; i < 64; ++i) bloc[i] = 0;
  if (n > 64) {
    Flux f;
    uint32_t empreinte[8];
    flux_depuis(&f, ETAT_INITIAL, 0);
    flux_ajouter(&f, cle, n);
    flux_finir(&f, empreinte);
    for (int i = 0; i < 32; ++i) bloc[i] = (uint8_t)(empreinte[i / 4] >> (24 - 8 * (i % 4)));
  } else {
    for (uint32_t i = 0; i < n; ++i) bloc[i] = cle[i];
  }
  uint8_t masque[64];
  for (int i = 0; i < 8; ++i) interne[i] = externe[i] = ETAT_INITIAL[i];
  for (int i = 0; i < 64; ++i) masque[i] = bloc[i] ^ 0x36;
  compresser_octets(interne, masque);
  for (int i = 0; i < 64; ++i) masque[i] = bloc[i] ^ 0x5c;
  compresser_octets(externe, masque);
}

/* HMAC of a 32-byte message, the shape of every iteration after the first: two blocks. */
static void hmac_32(const uint32_t interne[8], const uint32_t externe[8], const uint32_t message[8],
                    uint32_t resultat[8]) {
  uint32_t bloc[16];
  uint32_t h[8];
  for (int i = 0; i < 8; ++i) {
    bloc[i] = message[i];
    h[i] = interne[i];
  }
  bloc[8] = 0x80000000u;
  for (int i = 9; i < 15; ++i) bloc[i] = 0;
  bloc[15] = (64 + 32) * 8;
  compresser(h, bloc);
  for (int i = 0; i < 8; ++i) {
    bloc[i] = h[i];
    h[i] = externe[i];
  }
  compresser(h, bloc);
  for (int i = 0; i < 8; ++i) resultat[i] = h[i];
}

/*
 * The secret is at the start of the zone and the salt right after it; the key of
 * `longueur_cle` bytes is written after the salt. Returns the key's offset in the zone, or
 * -1 when the lengths do not fit.
 */
__attribute__((export_name("pbkdf2_sha256"))) int32_t pbkdf2_sha256(uint32_t longueur_secret,
                                                                     uint32_t longueur_sel,
                                                                     uint32_t iterations,
                                                                     uint32_t longueur_cle) {
  if (longueur_secret > TAILLE_ZONE || longueur_sel > TAILLE_ZONE - longueur_secret ||
      longueur_cle > TAILLE_ZONE - longueur_secret - longueur_sel || iterations == 0) {
    return -1;
  }
  uint32_t interne[8], externe[8];
  preparer_hmac(zone, longueur_secret, interne, externe);
  const uint8_t *sel = zone + longueur_secret;
  uint8_t *cle = zone + longueur_secret + longueur_sel;
  const uint32_t blocs = (longueur_cle + 31) / 32;
  uint8_t sortie[32];
  for (uint32_t numero = 1; numero <= blocs; ++numero) {
    Flux f;
    uint32_t u[8], t[8], interieur[8];
    flux_depuis(&f, interne, 64);
    flux_ajouter(&f, sel, longueur_sel);
    const uint8_t compteur[4] = {(uint8_t)(numero >> 24), (uint8_t)(numero >> 16),
                                 (uint8_t)(numero >> 8), (uint8_t)numero};
    flux_ajouter(&f, compteur, 4);
    flux_finir(&f, interieur);
    {
      uint32_t h[8], bloc[16];
      for (int i = 0; i < 8; ++i) {
        h[i] = externe[i];
        bloc[i] = interieur[i];
      }
      bloc[8] = 0x80000000u;
      for (int i = 9; i < 15; ++i) bloc[i] = 0;
      bloc[15] = (64 + 32) * 8;
      compresser(h, bloc);
      for (int i = 0; i < 8; ++i) u[i] = t[i] = h[i];
    }
    for (uint32_t n = 1; n < iterations; ++n) {
      hmac_32(interne, externe, u, u);
      for (int i = 0; i < 8; ++i) t[i] ^= u[i];
    }
    for (int i = 0; i < 32; ++i) sortie[i] = (uint8_t)(t[i / 4] >> (24 - 8 * (i % 4)));
    const uint32_t debut = (numero - 1) * 32;
    for (uint32_t i = 0; i < 32 && debut + i < longueur_cle; ++i) cle[debut + i] = sortie[i];
  }
  return (int32_t)(longueur_secret + longueur_sel);
}
