// The wide list: selection boxes, the first six catalogue columns, sort marks,
// badges, alignment targets and the row actions.
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import { estMontant } from '../../core/nombres';
import { BadgeStatut } from '../composants/Badge';
import { Icone } from '../../widgets/Icone';
import { ID_ENTETE, MARGES_DENSITE, alignementCellule, type ReglagesTableau } from '../../documents/reglagesTableau';
import { texteCellule } from './cellules';
import { useFenetreVisible } from './ListeVirtuelle';
import { colonneEntiere, ETIQUETTE_LARGE_EM, largeurContenuEm } from './largeursColonnes';
import { useMemo } from 'preact/hooks';
import type { CibleAlignement } from './BarreAlignement';
import { LigneEspace } from './LigneEspace';

export interface ProprietesListeLarge {
  module: DescripteurModule;
  fiches: readonly Fiche[];
  devise: string;
  selection: ReadonlySet<string>;
  tri: { colonne: string; sens: 'asc' | 'desc' } | null;
  reglages: ReglagesTableau;
  modeAlignement: boolean;
  cible: CibleAlignement | null;
  peutEcrire: boolean;
  /** `detailClic`: the click's count (0 from the keyboard). */
  surTri(cle: string, detailClic: number): void;
  surSelection(id: string): void;
  surToutSelectionner(): void;
  surCible(cible: CibleAlignement, activerMode: boolean): void;
  surOuvrir(fiche: Fiche): void;
  surModifier(fiche: Fiche): void;
}

export function ListeLarge(p: ProprietesListeLarge) {
  const colonnes = p.module.colonnes.slice(0, 6);
  const champs = colonnes.map((k) => p.module.champs.find((c) => c.cle === k));
  const libelles = colonnes.map((k, i) => champs[i]?.libelle ?? k);
  const { ancre, fenetre, mesurerLigne } = useFenetreVisible(p.fiches.length, 45);
  const toutes = p.fiches.length > 0 && p.fiches.every((f) => p.selection.has(f.id));
  // Numbers, dates and amounts take the width of their longest value; text columns share the
  // rest and wrap on two lines before they are cut.
  const entieres = colonnes.map((k, i) => colonneEntiere(champs[i]?.type ?? 'texte', i === 0));
  const largeurs = useMemo(
    () =>
      colonnes.map((k, i) => {
        if (!entieres[i]) return undefined;
        const echantillon = i === 0 && p.fiches.some((f) => f.est_exemple === true);
        const textes = p.fiches.map((f) => texteCellule(champs[i], f[k], p.devise));
        return `${largeurContenuEm(libelles[i], textes, echantillon ? ETIQUETTE_LARGE_EM : 0)}em`;
      }),
    [p.fiches, p.module, p.devise],
  );

  const style = (idFiche: string, cle: string, type: string) => {
    const a = alignementCellule(p.reglages, idFiche, cle, type);
    return { textAlign: a.h, verticalAlign: a.v, padding: MARGES_DENSITE[a.pad] };
  };
  const estCible = (idFiche: string, cle: string) =>
    p.modeAlignement && p.cible !== null && p.cible.idFiche === idFiche && p.cible.cle === cle;

  return (
    <div class="mavelo-tableau-cadre">
      <table class={`mavelo-tableau${p.modeAlignement ? ' mavelo-mode-alignement' : ''}`}>
        <colgroup>
          <col style={{ width: '36px' }} />
          {colonnes.map((k, i) => (
            <col style={largeurs[i] ? { width: largeurs[i] } : undefined} />
          ))}
          <col style={{ width: '108px' }} />
        </colgroup>
        <thead>
          <tr>
            <th class="mavelo-col-case">
              <input type="checkbox" aria-label="Tout sélectionner" checked={toutes} onChange={p.surToutSelectionner} />
            </th>
            {colonnes.map((cle, i) => {
              const actif = p.tri?.colonne === cle;
              const marque = actif ? (p.tri?.sens === 'asc' ? ' [A-Z]' : ' [Z-A]') : '';
              const cible: CibleAlignement = { idFiche: ID_ENTETE, cle, rang: 0, libelle: libelles[i], portee: 'colonne' };
              return (
                <th
                  class={estCible(ID_ENTETE, cle) ? 'mavelo-cible' : undefined}
                  style={style(ID_ENTETE, cle, champs[i]?.type ?? 'texte')}
                  title={p.modeAlignement ? 'Cliquer pour aligner cette colonne' : 'Cliquer pour trier (double-clic pour aligner)'}
                  aria-sort={actif ? (p.tri?.sens === 'asc' ? 'ascending' : 'descending') : undefined}
                  onClick={(e) => (p.modeAlignement ? p.surCible(cible, false) : p.surTri(cle, e.detail))}
                  onDblClick={() => p.surCible(cible, true)}
                >
                  <button type="button" class="mavelo-entete-tri" tabIndex={p.modeAlignement ? -1 : 0}>
                    {libelles[i]}
                    {marque && ' '}
                    {marque && <span class="mavelo-marque-tri">{marque.trim()}</span>}
                  </button>
                </th>
              );
            })}
            <th class="mavelo-col-actions">Actions</th>
          </tr>
        </thead>
        <tbody ref={ancre as never}>
          <LigneEspace hauteur={fenetre.hauteurAvant} colonnes={colonnes.length + 2} />
          {/* Rows are keyed by their place in the list: a new search or sort then changes the
              content of the drawn rows instead of replacing them, and a scroll keeps the rows
              that stay in view untouched. */}
          {p.fiches.slice(fenetre.debut, fenetre.fin).map((f, k) => {
            const rang = fenetre.debut + k + 1;
            const premiere = texteCellule(champs[0], f[colonnes[0]], p.devise);
            return (
              <tr key={rang} ref={k === 0 ? mesurerLigne : undefined} class={p.selection.has(f.id) ? 'mavelo-ligne-choisie' : undefined}>
                <td class="mavelo-col-case">
                  <input
                    type="checkbox"
                    aria-label={`Sélectionner ${premiere || f.id}`}
                    checked={p.selection.has(f.id)}
                    onChange={() => p.surSelection(f.id)}
                  />
                </td>
                {colonnes.map((cle, i) => {
                  const champ = champs[i];
                  const valeur = f[cle];
                  const cible: CibleAlignement = { idFiche: f.id, cle, rang, libelle: libelles[i], portee: 'cellule' };
                  const texte = texteCellule(champ, valeur, p.devise);
                  return (
                    <td
                      class={`${champ && estMontant(cle, champ.type) ? 'mavelo-montant' : ''}${entieres[i] ? ' mavelo-cellule-entiere' : ''}${estCible(f.id, cle) ? ' mavelo-cible' : ''}`}
                      style={style(f.id, cle, champ?.type ?? 'texte')}
                      title={texte || undefined}
                      onClick={p.modeAlignement ? () => p.surCible(cible, false) : undefined}
                      onDblClick={() => p.surCible(cible, true)}
                    >
                      {i === 0 && f.est_exemple === true && <span class="mavelo-badge mavelo-badge-gris mavelo-tag-exemple">EXEMPLE</span>}
                      {champ?.type === 'statut' && texte ? (
                        <BadgeStatut texte={texte} />
                      ) : entieres[i] ? (
                        texte
                      ) : (
                        <span class="mavelo-deux-lignes">{texte}</span>
                      )}
                    </td>
                  );
                })}
                <td class="mavelo-col-actions">
                  <button type="button" class="mavelo-btn mavelo-btn-petit" onClick={() => p.surOuvrir(f)}>
                    Ouvrir
                  </button>
                  {p.peutEcrire && (
                    <button
                      type="button"
                      class="mavelo-btn mavelo-btn-icone"
                      aria-label="Modifier"
                      title="Modifier"
                      onClick={() => p.surModifier(f)}
                    >
                      <Icone nom="crayon" />
                    </button>
                  )}
                </td>
              </tr>
            );
          })}
          <LigneEspace hauteur={fenetre.hauteurApres} colonnes={colonnes.length + 2} />
        </tbody>
      </table>
    </div>
  );
}
