#!/usr/bin/env bash
# Does the sharing simulation bite? Each mutation below undoes one guarantee of the sharing at
# its mechanism, in a scratch copy of the committed HEAD; the simulation runs there, on the
# seeds that pass without it, and must fail. Prints, for each, the first seed that caught it,
# how many seeds that took, the step of its first violation and the rules that failed, or
# "NON ATTRAPÉE". Exits 1 when a mutation is not caught, or when one of them no longer finds
# the code it changes (a mutation that changes nothing would test nothing). The figures on
# the CI's seeds are in README.md beside this script.
#
# Usage: [SIM_SCHEDULES=12] [SIM_STEPS=150] [SIM_SEED=1] bench/partage/mutations.sh [name...]
#   MUTATION_DIR: the scratch copy (default /tmp/mavelo-mutations), refreshed from HEAD at each run.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/env.sh
# The copy is built afresh: through ccache when it is there.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-/}" CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
fi
RACINE=$(pwd)
COPIE=${MUTATION_DIR:-/tmp/mavelo-mutations}
export SIM_SCHEDULES="${SIM_SCHEDULES:-12}" SIM_STEPS="${SIM_STEPS:-150}" SIM_SEED="${SIM_SEED:-1}"

# ---- name | file | sed expression. Lines of the same name are applied together. ----
MUTATIONS=(
  # The server empties its queue when it hands it over: a crash before the owner stored it loses it.
  "serveur-retire-au-tirage|src/lan/pending_changes.cpp|s/^  state.handed_mark = state.sequence;/&\n  state.mutations = Json::array();/"
  # The owner's form writes over whatever the record became since it was opened.
  "sauvegarde-sans-version|ui/core/enregistrements.ts|s/if (stocke && depart !== null && aBouge(/if (stocke \&\& false \&\& aBouge(/"
  # A replayed operation is applied again by the server.
  "serveur-sans-dedoublonnage|src/lan/applied_operations.cpp|s/^  return std::find(state.applied_op_uuids.begin()/  return op_uuid.empty() \&\& std::find(state.applied_op_uuids.begin()/"
  # The owner's page forgets which pulled operations it applied (numbers per series and list).
  "proprietaire-sans-liste-appliquees|ui/team/mutationsTirees.ts|s/const deja = dejaNumerotee(series, m) || (op !== '' \&\& (await lireAppliquees(db)).includes(op));/const deja = false;/"
  # A pulled change is written over whatever the owner's record became since the server's copy.
  "tiree-sans-controle-de-conflit|ui/team/mutationsTirees.ts|s/const conflit = conflitTire(m, await db.tableModule(table).get(id));/const conflit = null;/"
  # A confirmation removes changes that arrived after what the owner pulled.
  "confirmation-au-dela-de-la-marque|src/lan/pending_changes.cpp|s/^  lot = std::min(lot, state.handed_mark);/  lot = state.sequence;/"
  # A phone's queue is sent whoever signed in: one account's changes go under another's session.
  "file-commune-aux-auteurs|ui/team/fileHorsLigne.ts|s/const liste = await this.db.file.where('auteur').equals(auteur).toArray();/const liste = await this.db.file.toArray();/"
  # The owner confirms a pull before the pulled changes are stored.
  "confirmation-avant-stockage|ui/team/cyclePartage.ts|s/^      if (!(await this.dep.retenir(mutations))) return true;/      if (Number.isSafeInteger(resultat.lot)) await this.dep.confirmer(resultat.lot as number);\n&/"
  # A phone's deletion is applied whatever copy it was made on.
  "suppression-sans-version|src/lan/snapshot_routes.cpp|s/^      if (other_copy \&\& !true_field(body, \"force\")) {/      if (false \&\& other_copy \&\& !true_field(body, \"force\")) {/"
  # A conflict met on replay leaves the queue and lives in memory only.
  "conflit-rejoue-hors-de-la-file|ui/team/sessionCollaborateur.ts|s/^          await this.file.marquerEnConflit(e.seq!, .*$/          await this.file.retirer([e.seq!]);/"
  # A packet's record replaces the local one whenever its version number is higher.
  "paquet-version-plus-haute|ui/team/comparerTable.ts|s/^  if (opDistant === op) return classerParNumero(local, distant);/  return classerParNumero(local, distant);/"
  # A packet's deletion marker deletes the local record whatever the deleter had seen.
  "marque-supprime-toute-version|ui/core/ecrituresRecues.ts|s/if (vus === undefined || vus.includes(String(stocke.op_uuid ?? ''))) return null;/return null;/"
  # A change older than what the server forgot is taken as new (410 never answered).
  "fenetre-des-operations-ignoree|src/lan/applied_operations.cpp|s/^  return seen_revision < state.forgotten_through;/  return false \&\& seen_revision < state.forgotten_through;/"
  # The owner's form brings back a record deleted while it was open.
  "formulaire-recree-la-fiche|ui/core/enregistrements.ts|s/if (!stocke \&\& depart !== null \&\& depart.version > 0) return/if (false) return/"
  # The owner's save conflicts are listed, not stored: a postponement or a reload loses the typed values.
  "reporter-perd-la-saisie|ui/core/conflitsEnregistrementGardes.ts|s/^    await modifier((liste) => \[...liste.filter((c) => !conflits.some/    if (false) await modifier((liste) => [...liste.filter((c) => !conflits.some/"
  # The server's invitation list replaces the owner's instead of being merged by code.
  "invitations-remplacees|ui/team/cyclePartage.ts|s/valeur: fusionnerInvitations(locales, listeInvitationsLue(duServeur))/valeur: listeInvitationsLue(duServeur)/"
  # A save that went behind a busy queue says "saved" though it met a conflict or a refusal.
  "enregistre-derriere-la-file|ui/team/sessionCollaborateur.ts|s/^    if (conflit) return { ok: false, conflit: true, message: T.conflitEnvoi };/    if (conflit \&\& false) return { ok: false, conflit: true, message: T.conflitEnvoi };/;s/^    if (refus) return { ok: false, message: refus.refus/    if (refus \&\& false) return { ok: false, message: refus.refus/"
  # The server answers 200 though its state files could not be written.
  "ecriture-d-etat-ignoree|src/lan/request_router.cpp|s/^    if (before \&\& (!pending_kept/    if (false \&\& before \&\& (!pending_kept/"
)

preparer_copie() {
  mkdir -p "$COPIE"
  # A file removed or moved since the last run must not linger (an old header would shadow
  # the new one); the build folder stays, for its cache.
  find "$COPIE" -mindepth 1 -maxdepth 1 ! -name build-mutation ! -name node_modules ! -name dist \
    -exec rm -rf {} +
  git archive HEAD | tar -x -C "$COPIE"
  [ -e "$COPIE/node_modules" ] || ln -s "$RACINE/node_modules" "$COPIE/node_modules"
  # The host harness embeds the UI build; an empty page is enough for the sharing half.
  if [ ! -f "$COPIE/dist/index.html" ]; then
    mkdir -p "$COPIE/dist"
    echo '<!doctype html><title>simulation</title>' >"$COPIE/dist/index.html"
  fi
  cmake -S "$COPIE" -B "$COPIE/build-mutation" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAVELO_BUILD_UI=OFF \
    -DMAVELO_BUILD_HOST=OFF >/dev/null
}

construire_hote() {
  nice cmake --build "$COPIE/build-mutation" -j2 --target sharing_sim_host >/dev/null
}

# Runs the simulation in the scratch copy; prints its per-seed failures and "rule: seeds a, b" lines.
simuler() {
  (cd "$COPIE" && BUILD_DIR=build-mutation nice npx vitest run --config e2e/vitest.partage.config.ts \
    --reporter=default --silent=false "$@" 2>&1 || true) | sed 's/\x1b\[[0-9;]*m//g' |
    grep -E "^[^ ].*: seeds [0-9, ]+$|^graine [0-9]+: [0-9]+ violation" || true
}

# The seeds a run failed on, one a line.
graines_en_echec() {
  printf '%s\n' "$1" | sed -n 's/.*: seeds //p' | tr ',' '\n' | tr -d ' ' | sed '/^$/d' | sort -un
}

# What a mutated run says: the first seed that caught it, its rank among the seeds tried, the
# step of its first violation and the rules broken.
bilan() {
  local lignes=$1 essayees=$2
  local graine
  graine=$(graines_en_echec "$lignes" | head -1)
  if [ -z "$graine" ]; then
    echo "NON ATTRAPÉE en $(tr ',' '\n' <<<"$essayees" | wc -l) graine(s) de $SIM_STEPS étapes"
    return 1
  fi
  local rang etape regles
  rang=$(tr ',' '\n' <<<"$essayees" | grep -nx "$graine" | cut -d: -f1)
  etape=$(printf '%s\n' "$lignes" | sed -n "s/^graine $graine: [0-9]* violation(s) dès l'étape \([0-9]*\).*/\1/p" | head -1)
  if [ -n "$etape" ] && [ "$etape" -gt "$SIM_STEPS" ]; then etape="à l'apaisement final"; else etape="à l'étape ${etape:-?}"; fi
  regles=$(printf '%s\n' "$lignes" | grep -E ': seeds ' | sed 's/: seeds .*//' | paste -sd ';' -)
  echo "attrapée par la graine $graine ($rang graine(s) essayée(s)), $etape ($regles)"
}

# True when no names were given, or when this one was.
voulue() {
  local nom=$1
  shift
  [ $# -eq 0 ] && return 0
  for n in "$@"; do [ "$n" = "$nom" ] && return 0; done
  return 1
}

# Applies (or, with "verifier", only tries on a copy) every line of one mutation. Fails when a
# line changes nothing: its code moved, and the mutation must be written again.
appliquer() {
  local nom=$1 mode=${2:-appliquer} ligne n f expression cible
  for ligne in "${MUTATIONS[@]}"; do
    IFS='|' read -r n f expression <<<"$ligne"
    [ "$n" = "$nom" ] || continue
    if [ ! -f "$COPIE/$f" ]; then
      echo "$nom : pas de $f dans cet arbre" >&2
      return 1
    fi
    [ -f "$COPIE/$f.intact" ] || cp -p "$COPIE/$f" "$COPIE/$f.intact"
    cible="$COPIE/$f"
    [ "$mode" = verifier ] && cible=$(mktemp) && cp "$COPIE/$f" "$cible"
    sed -i -e "$expression" "$cible"
    if cmp -s "$cible" "$COPIE/$f.intact"; then
      echo "$nom : motif introuvable dans $f ($expression)" >&2
      [ "$mode" = verifier ] && rm -f "$cible"
      return 1
    fi
    [ "$mode" = verifier ] && rm -f "$cible"
  done
  return 0
}

# Puts back every file a mutation changed; true when one of them is C++ (the host is rebuilt).
restaurer() {
  local intact cpp=1
  while IFS= read -r intact; do
    mv "$intact" "${intact%.intact}"
    touch "${intact%.intact}"
    case "${intact%.intact}" in *.cpp | *.h) cpp=0 ;; esac
  done < <(find "$COPIE/src" "$COPIE/ui" -name '*.intact')
  return $cpp
}

noms=()
for ligne in "${MUTATIONS[@]}"; do
  nom=${ligne%%|*}
  voulue "$nom" "$@" || continue
  [[ " ${noms[*]} " == *" $nom "* ]] || noms+=("$nom")
done
[ ${#noms[@]} -gt 0 ] || { echo "aucune mutation de ce nom : $*" >&2; exit 1; }

preparer_copie
# Every mutation must still find its code before anything runs.
introuvables=0
for nom in "${noms[@]}"; do appliquer "$nom" verifier || introuvables=1; done
restaurer || true
[ $introuvables -eq 0 ] || { echo "mutations à récrire contre le code d'aujourd'hui" >&2; exit 1; }
construire_hote
echo "simulation : $SIM_SCHEDULES graine(s) de $SIM_STEPS étapes dès la graine $SIM_SEED, copie $COPIE"

# The tree as it is: only the seeds it passes can judge a mutation.
tel_quel=$(simuler)
echouees=$(graines_en_echec "$tel_quel")
propres=""
for ((g = SIM_SEED; g < SIM_SEED + SIM_SCHEDULES; g++)); do
  printf '%s\n' "$echouees" | grep -qx "$g" || propres+="${propres:+,}$g"
done
if [ -n "$echouees" ]; then
  echo "sans mutation, échoue sur les graines $(paste -sd, <<<"$echouees") ($(printf '%s\n' "$tel_quel" | grep ': seeds ' | sed 's/: seeds .*//' | paste -sd ';' -))"
else
  echo "sans mutation : toutes les graines passent"
fi
if [ -z "$propres" ]; then
  echo "aucune graine ne passe sans mutation : les mutations ne peuvent pas être jugées sur cet arbre"
  exit 1
fi

manquees=0
for nom in "${noms[@]}"; do
  appliquer "$nom"
  case "$(find "$COPIE/src" -name '*.intact' | head -1)" in "") ;; *) construire_hote ;; esac
  resultat=$(bilan "$(SIM_SEEDS=$propres SIM_STOP_AT_FIRST=1 simuler)" "$propres") || manquees=1
  echo "$nom : $resultat"
  if restaurer; then construire_hote; fi
done
exit $manquees
