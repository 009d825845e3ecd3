/*
 * PBKDF2-HMAC-SHA-256 for phones that reach the office over plain http, where the page has
 * no Web Crypto. Built twice: VOIES=4 with WebAssembly SIMD runs four output blocks at once,
 * one per i32x4 lane (a sign-in's PIN and password, a first access's four codes), and
 * VOIES=1 is the same code on plain words for browsers without SIMD.
 *
 * The page copies each secret and salt into `zone_echange()`, prepares one lane with
 * `preparer_voie`, runs the iterations in slices with `iterer` (so that a page can answer
 * taps between two slices) and reads each lane's block back with `lire_voie`. Built
 * freestanding: there is no C library.
 */
#include <stddef.h>
#include <stdint.h>

#ifndef VOIES
#define VOIES 1
#endif

#if VOIES == 4
typedef uint32_t mot __attribute__((vector_size(16)));
#define VOIE(v, l) ((v)[l])
#elif VOIES == 1
typedef uint32_t mot;
#define VOIE(v, l) (*((void)(l), &(v)))
#else
#error "VOIES vaut 1 ou 4"
#endif

#ifdef __wasm__
#define EXPORTE(nom) __attribute__((export_name(nom)))

/* The compiler may lower copies and clears to these calls; nothing else provides them. */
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
#else
#define EXPORTE(nom)
#endif

#define TAILLE_ZONE 8192u

static uint8_t zone[TAILLE_ZONE];

EXPORTE("zone_echange") uint8_t *zone_echange(void) { return zone; }

EXPORTE("taille_zone") uint32_t taille_zone(void) { return TAILLE_ZONE; }

EXPORTE("voies") uint32_t voies(void) { return VOIES; }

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

/*
 * The 64 rounds written out, on 16 message words held in locals (w0..w15, reused as the
 * schedule advances) and the working variables a..h, whatever their type: uint32_t for
 * the key set-up, `mot` for the iterations. Unrolled so that every constant is an
 * immediate and no word goes through memory.
 */
#define ROTD(x, n) (((x) >> (n)) | ((x) << (32 - (n))))
#define GS0(a) (ROTD(a, 2) ^ ROTD(a, 13) ^ ROTD(a, 22))
#define GS1(e) (ROTD(e, 6) ^ ROTD(e, 11) ^ ROTD(e, 25))
#define PS0(x) (ROTD(x, 7) ^ ROTD(x, 18) ^ ((x) >> 3))
#define PS1(x) (ROTD(x, 17) ^ ROTD(x, 19) ^ ((x) >> 10))
#define CHOIX(e, f, g) ((g) ^ ((e) & ((f) ^ (g))))
#define MAJORITE(a, b, c) (((a) & (b)) | ((c) & ((a) | (b))))

#define TOUR(a, b, c, d, e, f, g, h, w, k)                                                          \
  h += GS1(e) + CHOIX(e, f, g) + (k) + (w);                                                       \
  d += h;                                                                                         \
  h += GS0(a) + MAJORITE(a, b, c);

#define SEIZE_TOURS(j)                                                                            \
  TOUR(a, b, c, d, e, f, g, h, w0, K[(j) + 0])                                                    \
  TOUR(h, a, b, c, d, e, f, g, w1, K[(j) + 1])                                                    \
  TOUR(g, h, a, b, c, d, e, f, w2, K[(j) + 2])                                                    \
  TOUR(f, g, h, a, b, c, d, e, w3, K[(j) + 3])                                                    \
  TOUR(e, f, g, h, a, b, c, d, w4, K[(j) + 4])                                                    \
  TOUR(d, e, f, g, h, a, b, c, w5, K[(j) + 5])                                                    \
  TOUR(c, d, e, f, g, h, a, b, w6, K[(j) + 6])                                                    \
  TOUR(b, c, d, e, f, g, h, a, w7, K[(j) + 7])                                                    \
  TOUR(a, b, c, d, e, f, g, h, w8, K[(j) + 8])                                                    \
  TOUR(h, a, b, c, d, e, f, g, w9, K[(j) + 9])                                                    \
  TOUR(g, h, a, b, c, d, e, f, w10, K[(j) + 10])                                                  \
  TOUR(f, g, h, a, b, c, d, e, w11, K[(j) + 11])                                                  \
  TOUR(e, f, g, h, a, b, c, d, w12, K[(j) + 12])                                                  \
  TOUR(d, e, f, g, h, a, b, c, w13, K[(j) + 13])                                                  \
  TOUR(c, d, e, f, g, h, a, b, w14, K[(j) + 14])                                                  \
  TOUR(b, c, d, e, f, g, h, a, w15, K[(j) + 15])

/* The next 16 schedule words, each written over the word 16 places before it. */
#define SUITE(w, wm2, wm7, wm15) w += PS1(wm2) + (wm7) + PS0(wm15);
#define SEIZE_MOTS                                                                                \
  SUITE(w0, w14, w9, w1)                                                                          \
  SUITE(w1, w15, w10, w2)                                                                         \
  SUITE(w2, w0, w11, w3)                                                                          \
  SUITE(w3, w1, w12, w4)                                                                          \
  SUITE(w4, w2, w13, w5)                                                                          \
  SUITE(w5, w3, w14, w6)                                                                          \
  SUITE(w6, w4, w15, w7)                                                                          \
  SUITE(w7, w5, w0, w8)                                                                           \
  SUITE(w8, w6, w1, w9)                                                                           \
  SUITE(w9, w7, w2, w10)                                                                          \
  SUITE(w10, w8, w3, w11)                                                                         \
  SUITE(w11, w9, w4, w12)                                                                         \
  SUITE(w12, w10, w5, w13)                                                                        \
  SUITE(w13, w11, w6, w14)                                                                        \
  SUITE(w14, w12, w7, w15)                                                                        \
  SUITE(w15, w13, w8, w0)

/* The state H[0..7] takes in one block M[0..15]. */
#define CORPS_COMPRESSION(T, H, M)                                                                \
  T w0 = (M)[0], w1 = (M)[1], w2 = (M)[2], w3 = (M)[3], w4 = (M)[4], w5 = (M)[5], w6 = (M)[6];   \
  T w7 = (M)[7], w8 = (M)[8], w9 = (M)[9], w10 = (M)[10], w11 = (M)[11], w12 = (M)[12];          \
  T w13 = (M)[13], w14 = (M)[14], w15 = (M)[15];                                                  \
  T a = (H)[0], b = (H)[1], c = (H)[2], d = (H)[3], e = (H)[4], f = (H)[5], g = (H)[6],          \
    h = (H)[7];                                                                                   \
  SEIZE_TOURS(0)                                                                                  \
  SEIZE_MOTS                                                                                      \
  SEIZE_TOURS(16)                                                                                 \
  SEIZE_MOTS                                                                                      \
  SEIZE_TOURS(32)                                                                                 \
  SEIZE_MOTS                                                                                      \
  SEIZE_TOURS(48)                                                                                 \
  (H)[0] += a;                                                                                    \
  (H)[1] += b;                                                                                    \
  (H)[2] += c;                                                                                    \
  (H)[3] += d;                                                                                    \
  (H)[4] += e;                                                                                    \
  (H)[5] += f;                                                                                    \
  (H)[6] += g;                                                                                    \
  (H)[7] += h;

/* One block for the key set-up (a few per derivation, never per iteration): one copy only. */
__attribute__((noinline)) static void compresser_mots(uint32_t etat[8], const uint32_t m[16]) {
  CORPS_COMPRESSION(uint32_t, etat, m)
}

static void compresser_octets(uint32_t etat[8], const uint8_t octets[64]) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) {
    m[i] = ((uint32_t)octets[4 * i] << 24) | ((uint32_t)octets[4 * i + 1] << 16) |
           ((uint32_t)octets[4 * i + 2] << 8) | (uint32_t)octets[4 * i + 3];
  }
  compresser_mots(etat, m);
}

/* A message of any length fed byte by byte: the long key and the salt with its block number. */
typedef struct {
  uint32_t h[8];
  uint8_t tampon[64];
  uint32_t rempli;
  uint64_t total;
} Flux;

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

/*
 * Each lane's HMAC states after its key block (computed once per derivation), the last U
 * and the running XOR of all U so far.
 */
static mot interne[8], externe[8], u[8], t[8];

/*
 * SHA-256 state `etat` takes a 32-byte message after a 64-byte block: the shape of both
 * halves of every HMAC after the first, so the padding words are constants. Kept out of
 * line: one copy serves both halves, the module is half the size for the same speed, and a
 * function called this often is soon moved to the browser's optimising compiler (a single
 * long call would stay on its first, quick compile to the end).
 */
__attribute__((noinline)) static void compresser_32(mot etat[8], const mot message[8]) {
  mot m[16];
  for (int i = 0; i < 8; ++i) m[i] = message[i];
  m[8] = (mot){0} + 0x80000000u;
  for (int i = 9; i < 15; ++i) m[i] = (mot){0};
  m[15] = (mot){0} + (64 + 32) * 8;
  CORPS_COMPRESSION(mot, etat, m)
}

/*
 * U(n+1) = HMAC(U(n)) and T ^= U(n+1), `n` times on every lane. Called in slices, so that
 * the page answers taps between two of them.
 */
EXPORTE("iterer") void iterer(uint32_t n) {
  while (n--) {
    mot s[8];
    for (int i = 0; i < 8; ++i) s[i] = interne[i];
    compresser_32(s, u);
    for (int i = 0; i < 8; ++i) u[i] = externe[i];
    compresser_32(u, s);
    for (int i = 0; i < 8; ++i) t[i] ^= u[i];
  }
}

/*
 * Lane `voie` takes output block `numero` of the derivation whose secret of
 * `longueur_secret` bytes starts the zone, followed by its salt: its HMAC states, U1 (the
 * first iteration) and T = U1. Returns 0, or -1 when the lane or the lengths do not fit.
 */
EXPORTE("preparer_voie")
int32_t preparer_voie(uint32_t voie, uint32_t longueur_secret, uint32_t longueur_sel, uint32_t numero) {
  if (voie >= VOIES || longueur_secret > TAILLE_ZONE || longueur_sel > TAILLE_ZONE - longueur_secret) {
    return -1;
  }
  uint8_t bloc[64];
  for (int i = 0; i < 64; ++i) bloc[i] = 0;
  if (longueur_secret > 64) {
    Flux f;
    uint32_t empreinte[8];
    flux_depuis(&f, ETAT_INITIAL, 0);
    flux_ajouter(&f, zone, longueur_secret);
    flux_finir(&f, empreinte);
    for (int i = 0; i < 32; ++i) bloc[i] = (uint8_t)(empreinte[i / 4] >> (24 - 8 * (i % 4)));
  } else {
    for (uint32_t i = 0; i < longueur_secret; ++i) bloc[i] = zone[i];
  }
  uint32_t hi[8], he[8];
  uint8_t masque[64];
  for (int i = 0; i < 8; ++i) hi[i] = he[i] = ETAT_INITIAL[i];
  for (int i = 0; i < 64; ++i) masque[i] = bloc[i] ^ 0x36;
  compresser_octets(hi, masque);
  for (int i = 0; i < 64; ++i) masque[i] = bloc[i] ^ 0x5c;
  compresser_octets(he, masque);

  /* U1 = HMAC(salt || INT(numero)): the salt may be any length, so it goes through a stream. */
  Flux f;
  uint32_t interieur[8];
  flux_depuis(&f, hi, 64);
  flux_ajouter(&f, zone + longueur_secret, longueur_sel);
  const uint8_t compteur[4] = {(uint8_t)(numero >> 24), (uint8_t)(numero >> 16), (uint8_t)(numero >> 8),
                               (uint8_t)numero};
  flux_ajouter(&f, compteur, 4);
  flux_finir(&f, interieur);
  uint32_t m[16], u1[8];
  for (int i = 0; i < 8; ++i) {
    m[i] = interieur[i];
    u1[i] = he[i];
  }
  m[8] = 0x80000000u;
  for (int i = 9; i < 15; ++i) m[i] = 0;
  m[15] = (64 + 32) * 8;
  compresser_mots(u1, m);
  for (int i = 0; i < 8; ++i) {
    VOIE(interne[i], voie) = hi[i];
    VOIE(externe[i], voie) = he[i];
    VOIE(u[i], voie) = u1[i];
    VOIE(t[i], voie) = u1[i];
  }
  return 0;
}

/* Writes lane `voie`'s block (T) as 32 big-endian bytes at the start of the zone. */
EXPORTE("lire_voie") int32_t lire_voie(uint32_t voie) {
  if (voie >= VOIES) return -1;
  for (int i = 0; i < 32; ++i) zone[i] = (uint8_t)(VOIE(t[i / 4], voie) >> (24 - 8 * (i % 4)));
  return 0;
}

/* Nothing derived from a secret stays in the module's memory once the keys are read. */
EXPORTE("effacer") void effacer(void) {
  for (int i = 0; i < 8; ++i) interne[i] = externe[i] = u[i] = t[i] = (mot){0};
  for (uint32_t i = 0; i < TAILLE_ZONE; ++i) zone[i] = 0;
}
