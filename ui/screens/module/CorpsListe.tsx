// The list's body: the remembered first rows while it is read, the empty and no-result states,
// or the records as a phone list or a wide table.
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import { FILTRE_TOUS } from '../../core/liste';
import { basculerSelection, basculerToutSelectionner } from '../../core/selection';
import { Icone } from '../../widgets/Icone';
import { ListeLarge } from './ListeLarge';
import { ListeTelephone } from './ListeTelephone';
import { TEXTE_CHARGEMENT } from './textesListe';
import type { useAlignementModule } from './useAlignementModule';
import type { ListeModule } from './useListeModule';

const rien = (): void => undefined;
/** A wide list that nothing can be done in: no selection, no alignment, no action. */
const LISTE_INERTE = {
  selection: new Set<string>() as ReadonlySet<string>,
  modeAlignement: false,
  cible: null,
  surTri: rien,
  surSelection: rien,
  surToutSelectionner: rien,
  surCible: rien,
  surOuvrir: rien,
  surModifier: rien,
};

export function CorpsListe(p: {
  module: DescripteurModule;
  devise: string;
  peutEcrire: boolean;
  etroit: boolean;
  liste: ListeModule;
  alignement: ReturnType<typeof useAlignementModule>;
  ouvrirNouveau(): void;
  ouvrirFiche(f: Fiche): void;
  ouvrirEdition(f: Fiche): void;
  ouvrirActions(f: Fiche): void;
}) {
  const { liste, alignement } = p;
  const { listees, selection, tri, chargement, fiches } = liste;
  const videTotal = !chargement && fiches.length === 0;
  const aucunResultat = !chargement && fiches.length > 0 && listees.length === 0;
  return liste.apercuVisible ? (
    // The list as it was last shown, until the whole store is read: nothing in it answers yet.
    <div class="mavelo-apercu-liste" inert aria-busy="true">
      <ListeLarge
        {...LISTE_INERTE}
        module={p.module}
        fiches={liste.apercu}
        devise={p.devise}
        tri={tri}
        reglages={alignement.reglages}
        peutEcrire={p.peutEcrire}
      />
    </div>
  ) : chargement ? (
    <p class="mavelo-etat-liste">{TEXTE_CHARGEMENT}</p>
  ) : videTotal ? (
    <div class="mavelo-etat-liste">
      <p>Aucun élément enregistré dans {p.module.nom}.</p>
      {p.peutEcrire && (
        <button type="button" class="mavelo-btn mavelo-btn-primaire" onClick={p.ouvrirNouveau}>
          <Icone nom="ajouter" /> Créer le premier élément
        </button>
      )}
    </div>
  ) : aucunResultat ? (
    <div class="mavelo-etat-liste">
      <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
      <button type="button" class="mavelo-btn" onClick={() => (liste.changerRecherche(''), liste.changerFiltre(FILTRE_TOUS))}>
        Effacer les filtres
      </button>
    </div>
  ) : p.etroit && !alignement.actif ? (
    <ListeTelephone
      module={p.module}
      fiches={listees}
      devise={p.devise}
      selection={selection}
      tri={tri}
      surTri={liste.trierPar}
      surSelection={(id) => liste.setSelection((s) => basculerSelection(s, id))}
      surToutSelectionner={() => liste.setSelection((s) => basculerToutSelectionner(s, listees))}
      surOuvrir={p.ouvrirFiche}
      surActions={p.ouvrirActions}
    />
  ) : (
    <ListeLarge
      module={p.module}
      fiches={listees}
      devise={p.devise}
      selection={selection}
      tri={tri}
      reglages={alignement.reglages}
      modeAlignement={alignement.actif}
      cible={alignement.cible}
      peutEcrire={p.peutEcrire}
      surTri={liste.trierPar}
      surSelection={(id) => liste.setSelection((s) => basculerSelection(s, id))}
      surToutSelectionner={() => liste.setSelection((s) => basculerToutSelectionner(s, listees))}
      surCible={alignement.viserCellule}
      surOuvrir={p.ouvrirFiche}
      surModifier={p.ouvrirEdition}
    />
  );
}
