#!/usr/bin/env bash
# Does the sharing simulation bite? Each mutation below breaks one guarantee of the sharing in a
# scratch copy of the committed HEAD; the simulation runs there, on the seeds that pass without
# it, and must fail. Prints, for each, the first seed that caught it and the rules that failed,
# or "NON ATTRAPÉE".
#
# The first list breaks mechanisms that work. The second holds the losses the sharing had
# (a delete wiping an unseen edit, conflicts kept in memory, ...): on a tree that still has one,
# the tree runs as it is and must be caught; on a tree where it was fixed, the guard below
# finds the old code gone and says so, and that mutation is to be written against the fix.
#
# Usage: [SIM_SCHEDULES=8] [SIM_STEPS=150] [SIM_SEED=1] bench/partage/mutations.sh [name...]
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
export SIM_SCHEDULES="${SIM_SCHEDULES:-8}" SIM_STEPS="${SIM_STEPS:-150}" SIM_SEED="${SIM_SEED:-1}"

# ---- the mutations: name | file | sed expression (mechanisms) or grep of the old code (losses) ----
MECANISMES=(
  "serveur-retire-au-tirage|src/lan/pending_changes.cpp|s/^  state.handed_mark = state.sequence;/&\n  state.mutations = Json::array();/"
  "sauvegarde-sans-version|ui/core/enregistrements.ts|s/if (stocke && depart !== null && aBouge(/if (stocke \&\& false \&\& aBouge(/"
  "serveur-sans-dedoublonnage|src/lan/snapshot_routes.cpp|s/^  return std::find(state.applied_op_uuids.begin()/  return op_uuid.empty() \&\& std::find(state.applied_op_uuids.begin()/"
  "serveur-sans-dedoublonnage|src/lan/applied_operations.cpp|s/^  return std::find(state.applied_op_uuids.begin()/  return op_uuid.empty() \&\& std::find(state.applied_op_uuids.begin()/"
  "proprietaire-sans-liste-appliquees|ui/team/mutationsTirees.ts|s/const deja = dejaNumerotee(series, m) || (op !== '' && (await lireAppliquees(db)).includes(op));/const deja = false;/"
  "proprietaire-sans-liste-appliquees|ui/team/mutationsTirees.ts|s/const deja = op !== '' && (await lireAppliquees(db)).includes(op);/const deja = false;/"
  "tiree-sans-controle-de-conflit|ui/team/mutationsTirees.ts|s/const conflit = conflitTire(m, await db.tableModule(table).get(id));/const conflit = null;/"
  "confirmation-au-dela-de-la-marque|src/lan/pending_changes.cpp|s/^  lot = std::min(lot, state.handed_mark);/  lot = state.sequence;/"
  "file-commune-aux-auteurs|ui/team/fileHorsLigne.ts|s/const liste = await this.db.file.where('auteur').equals(auteur).toArray();/const liste = await this.db.file.toArray();/"
  "confirmation-avant-stockage|ui/team/cyclePartage.ts|s/^      if (!(await this.dep.retenir(mutations))) return true;/      if (Number.isSafeInteger(resultat.lot)) await this.dep.confirmer(resultat.lot as number);\n&/"
)
PERTES=(
  "1-suppression-sans-version|ui/team/sessionCollaborateur.ts|{ op_uuid: nouvelUuid(), type: 'delete', table: mutation.table, id: mutation.id, cree_le }|supprimée sans avoir été vue"
  "2-conflit-rejoue-en-memoire|ui/team/sessionCollaborateur.ts|    viderConflits();|changement hors ligne abandonné sans message"
  "3-paquet-version-plus-haute|ui/team/comparerTable.ts|    if (vd > vl) resultat.remplaces.push(distant);|écrasée sans conflit;rétablie après sa suppression"
  "4-fenetre-des-operations|src/lan/snapshot_routes.h|inline constexpr std::size_t kAppliedOpsKept = 1000;|acceptée deux fois par le serveur;changement appliqué en double"
  "5-formulaire-recree-la-fiche|ui/core/enregistrements.ts|if (stocke && depart !== null && aBouge(stocke, depart.version, depart.op))|fiche supprimée recréée par le formulaire"
  "6-reporter-perd-la-saisie|ui/core/conflitsEnAttente.ts|first in first out, held in memory only|saisie en conflit perdue"
  "7-invitations-remplacees|ui/team/cyclePartage.ts|await base().meta.put({ cle: CLE_INVITATIONS, valeur: resultat.invitations_maj });|invitation perdue"
  "ecriture-d-etat-ignoree|src/lan/state_file.h|// Failures are ignored: the state in memory stays authoritative.|changement accepté perdu"
  "8-enregistre-derriere-la-file|ui/team/sessionCollaborateur.ts|    return { ok: true, record };|enregistrement annoncé à tort"
)

preparer_copie() {
  mkdir -p "$COPIE"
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

# Runs the simulation in the scratch copy; prints its "rule: seeds a, b" lines.
simuler() {
  (cd "$COPIE" && BUILD_DIR=build-mutation nice npx vitest run --config e2e/vitest.partage.config.ts \
    --reporter=default --silent=false "$@" 2>&1 || true) | sed 's/\x1b\[[0-9;]*m//g' | grep -E '^[^ ].*: seeds [0-9, ]+$' || true
}

# The first seed and the rules that caught a mutation, from simuler's lines.
bilan() {
  local lignes=$1 graines=${2:-$SIM_SCHEDULES graine(s) dès $SIM_SEED}
  if [ -z "$lignes" ]; then
    echo "NON ATTRAPÉE en $graines, $SIM_STEPS étapes"
    return
  fi
  local graine
  graine=$(printf '%s\n' "$lignes" | sed 's/.*: seeds //' | tr ',' '\n' | tr -d ' ' | sort -n | head -1)
  echo "attrapée par la graine $graine ($(printf '%s\n' "$lignes" | sed 's/: seeds .*//' | paste -sd ';' -))"
}

# True when no names were given, or when this one was.
voulue() {
  local nom=$1
  shift
  [ $# -eq 0 ] && return 0
  for n in "$@"; do [ "$n" = "$nom" ] && return 0; done
  return 1
}

preparer_copie
construire_hote
echo "simulation : $SIM_SCHEDULES graine(s) de $SIM_STEPS étapes dès la graine $SIM_SEED, copie $COPIE"

# The tree as it is, run once: the losses it still has are named by the rules that see them,
# and only the seeds it passes can judge a mutation.
tel_quel=$(simuler)
echo "sans mutation : $(bilan "$tel_quel" | sed 's/^attrapée par/échoue dès/')"
for ligne in "${PERTES[@]}"; do
  IFS='|' read -r nom fichier ancien regles <<<"$ligne"
  voulue "$nom" "$@" || continue
  if ! grep -qF -- "$ancien" "$COPIE/$fichier"; then
    echo "$nom : corrigée dans cet arbre ($fichier), mutation à écrire contre le correctif"
    continue
  fi
  vues=""
  IFS=';' read -ra liste <<<"$regles"
  for regle in "${liste[@]}"; do vues+=$(printf '%s\n' "$tel_quel" | grep -F "$regle: seeds" || true)$'\n'; done
  echo "$nom (arbre tel quel) : $(bilan "$(printf '%s' "$vues" | sed '/^$/d')")"
done

echouees=$(printf '%s\n' "$tel_quel" | sed -n 's/.*: seeds //p' | tr ',' '\n' | tr -d ' ' | sort -un)
propres=""
for ((g = SIM_SEED; g < SIM_SEED + SIM_SCHEDULES; g++)); do
  printf '%s\n' "$echouees" | grep -qx "$g" || propres+="${propres:+,}$g"
done
if [ -z "$propres" ]; then
  echo "aucune graine ne passe sans mutation : les mécanismes ne peuvent pas être jugés sur cet arbre"
  exit 0
fi
echo "mécanismes jugés sur les graines qui passent sans mutation : $propres"
for ligne in "${MECANISMES[@]}"; do
  IFS='|' read -r nom fichier expression <<<"$ligne"
  voulue "$nom" "$@" || continue
  # A mechanism may be written twice, for the code before and after a rework: the one that
  # finds its place in this tree runs.
  if [ ! -f "$COPIE/$fichier" ]; then
    echo "$nom : pas de $fichier dans cet arbre"
    continue
  fi
  cp -p "$COPIE/$fichier" "$COPIE/$fichier.intact"
  sed -i -e "$expression" "$COPIE/$fichier"
  if cmp -s "$COPIE/$fichier" "$COPIE/$fichier.intact"; then
    echo "$nom : motif introuvable dans $fichier"
  else
    case "$fichier" in *.cpp | *.h) construire_hote ;; esac
    echo "$nom : $(bilan "$(SIM_SEEDS=$propres SIM_STOP_AT_FIRST=1 simuler)" "graines $propres")"
  fi
  mv "$COPIE/$fichier.intact" "$COPIE/$fichier"
  touch "$COPIE/$fichier"
  case "$fichier" in *.cpp | *.h) construire_hote ;; esac
done
