// The phone list: three compact columns, a totals row and a "⋮" per row.
import type { DescripteurModule } from '../../core/catalogue';
import type { Fiche } from '../../core/fiche';
import { formaterMontant, lireNombre } from '../../core/nombres';
import { BadgeStatut } from '../composants/Badge';
import { texteCellule } from './cellules';
import { colonnesCompactes } from './colonnesCompactes';
import { useFenetreVisible } from './ListeVirtuelle';
import { LigneEspace } from './LigneEspace';
import { colonneEntiere, largeurContenuEm, MARGE_COMPACTE_EM } from './largeursColonnes';
import { useMemo } from 'preact/hooks';

export interface ProprietesListeTelephone {
  module: DescripteurModule;
  fiches: readonly Fiche[];
  devise: string;
  selection: ReadonlySet<string>;
  tri: { colonne: string; sens: 'asc' | 'desc' } | null;
  surTri(cle: string): void;
  surSelection(id: string): void;
  surToutSelectionner(): void;
  surOuvrir(fiche: Fiche): void;
  surActions(fiche: Fiche): void;
}

/** Sum of a column over the listed records, rounded to 2 decimals. */
export function totalColonne(fiches: readonly Fiche[], cle: string): number {
  let s = 0;
  for (const f of fiches) {
    const n = lireNombre(f[cle]);
    if (Number.isFinite(n)) s += n;
  }
  return Math.round(s * 100) / 100;
}

export function ListeTelephone(p: ProprietesListeTelephone) {
  const colonnes = colonnesCompactes(p.module);
  const champs = colonnes.map((c) => p.module.champs.find((f) => f.cle === c.cle));
  const { ancre, fenetre, mesurerLigne } = useFenetreVisible(p.fiches.length, 41);
  const toutes = p.fiches.length > 0 && p.fiches.every((f) => p.selection.has(f.id));
  const avecTotal = p.fiches.length > 0 && colonnes.some((c) => c.estMontant);
  // Dates and amounts (totals included) take the width of their longest value; the first
  // column, the record's name or number, takes the rest and wraps on two lines.
  const entieres = colonnes.map((c, i) => i > 0 && colonneEntiere(champs[i]?.type ?? 'texte', false));
  const totaux = colonnes.map((c) => (avecTotal && c.estMontant ? formaterMontant(totalColonne(p.fiches, c.cle), p.devise) : ''));
  const largeurs = useMemo(
    () =>
      colonnes.map((c, i) =>
        entieres[i]
          ? `${largeurContenuEm(c.libelleCourt, [...p.fiches.map((f) => texteCellule(champs[i], f[c.cle], p.devise)), totaux[i]], 0, MARGE_COMPACTE_EM)}em`
          : undefined,
      ),
    [p.fiches, p.module, p.devise],
  );

  return (
    <div class="mavelo-tableau-cadre">
      <table class="mavelo-tableau mavelo-tableau-compact">
        <colgroup>
          <col style={{ width: '26px' }} />
          {colonnes.map((c, i) => (
            <col style={largeurs[i] ? { width: largeurs[i] } : undefined} />
          ))}
          <col style={{ width: '36px' }} />
        </colgroup>
        <thead>
          <tr>
            <th class="mavelo-col-case">
              <input type="checkbox" aria-label="Tout sélectionner" checked={toutes} onChange={p.surToutSelectionner} />
            </th>
            {colonnes.map((c) => {
              const actif = p.tri?.colonne === c.cle;
              return (
                <th
                  style={{ textAlign: c.alignement }}
                  aria-sort={actif ? (p.tri?.sens === 'asc' ? 'ascending' : 'descending') : undefined}
                >
                  <button type="button" class="mavelo-entete-tri" onClick={() => p.surTri(c.cle)}>
                    {c.libelleCourt}
                    {actif ? (p.tri?.sens === 'asc' ? ' ▲' : ' ▼') : ''}
                  </button>
                </th>
              );
            })}
            <th class="mavelo-col-menu" aria-label="Actions">
              ⋮
            </th>
          </tr>
        </thead>
        <tbody ref={ancre as never}>
          <LigneEspace hauteur={fenetre.hauteurAvant} colonnes={colonnes.length + 2} />
          {p.fiches.slice(fenetre.debut, fenetre.fin).map((f, k) => (
            // Keyed by place, like the wide list: a search changes the drawn rows' content.
            <tr
              key={fenetre.debut + k}
              ref={k === 0 ? mesurerLigne : undefined}
              class={p.selection.has(f.id) ? 'mavelo-ligne-choisie' : undefined}
            >
              <td class="mavelo-col-case">
                <input
                  type="checkbox"
                  aria-label={`Sélectionner ${texteCellule(champs[0], f[colonnes[0]?.cle ?? 'id'], p.devise) || f.id}`}
                  checked={p.selection.has(f.id)}
                  onChange={() => p.surSelection(f.id)}
                />
              </td>
              {colonnes.map((c, i) => {
                const texte = texteCellule(champs[i], f[c.cle], p.devise);
                return (
                  <td
                    class={entieres[i] ? 'mavelo-cellule-entiere' : undefined}
                    style={{ textAlign: c.alignement }}
                    title={c.estStatut ? undefined : texte}
                    onClick={() => p.surOuvrir(f)}
                  >
                    {i === 0 && f.est_exemple === true && (
                      <span class="mavelo-badge mavelo-badge-gris mavelo-tag-exemple" title="Exemple pré-rempli">
                        EX
                      </span>
                    )}
                    {c.estStatut && texte ? (
                      <BadgeStatut texte={texte} court />
                    ) : entieres[i] ? (
                      texte
                    ) : (
                      <span class="mavelo-deux-lignes">{texte}</span>
                    )}
                  </td>
                );
              })}
              <td class="mavelo-col-menu">
                <button type="button" class="mavelo-btn mavelo-btn-petit" aria-label="Actions" onClick={() => p.surActions(f)}>
                  ⋮
                </button>
              </td>
            </tr>
          ))}
          <LigneEspace hauteur={fenetre.hauteurApres} colonnes={colonnes.length + 2} />
        </tbody>
        {avecTotal && (
          <tfoot>
            <tr class="mavelo-ligne-total">
              <td />
              {colonnes.map((c, i) => (
                <td class={entieres[i] ? 'mavelo-cellule-entiere' : undefined} style={{ textAlign: c.alignement }}>
                  {i === 0 ? `Total (${p.fiches.length})` : totaux[i]}
                </td>
              ))}
              <td />
            </tr>
          </tfoot>
        )}
      </table>
    </div>
  );
}
