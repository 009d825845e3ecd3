// The accounts of this device, the owner first then by name, with their role, first-access and
// status badges and the owner's actions on each collaborator. A message about one account
// shows on a line right under its row.
import type { Compte } from '../../security/compte';
import { libelleRole } from '../../core/droits';
import { estProprietaire } from '../../team/roles';
import { textePremierAcces, texteStatutCompte } from '../../team/textesEquipe';
import { MessageZone } from './messagesEquipe';
import { ordonnerComptes } from './ordreComptes';

/** The message zone of one account's row. */
export const zoneCompte = (c: Pick<Compte, 'id'>): string => `compte:${c.id}`;

interface Proprietes {
  comptes: readonly Compte[] | null;
  occupe: boolean;
  surInviter(c: Compte): void;
  surActivation(c: Compte, actif: boolean): void;
}

const COLONNES = ['Identifiant', 'Nom', 'Rôle', 'Premier accès', 'Statut', 'Actions'] as const;

function Badge({ texte, couleur }: { texte: string; couleur: 'vert' | 'orange' | 'rouge' | 'bleu' }) {
  return <span class={`mavelo-equipe-badge mavelo-equipe-badge-${couleur}`}>{texte}</span>;
}

function PremierAcces({ c }: { c: Compte }) {
  const texte = textePremierAcces(c);
  if (estProprietaire(c)) return <>{texte}</>;
  return <Badge texte={texte} couleur={c.premier_acces === true ? 'orange' : 'bleu'} />;
}

function LigneMessage({ zone }: { zone: string }) {
  return <MessageZone zone={zone} dansTableau={COLONNES.length} />;
}

export function TableauComptes({ comptes, occupe, surInviter, surActivation }: Proprietes) {
  return (
    <section class="mavelo-carte mavelo-equipe-carte" aria-labelledby="equipe-comptes-titre">
      <h2 id="equipe-comptes-titre">Comptes de l'équipe</h2>
      <MessageZone zone="comptes" />
      {comptes === null ? (
        <p>Chargement…</p>
      ) : (
        <div class="mavelo-equipe-defilement" tabIndex={0} role="region" aria-labelledby="equipe-comptes-titre">
          <table class="mavelo-equipe-table">
            <thead>
              <tr>
                {COLONNES.map((t) => (
                  <th key={t} scope="col">
                    {t}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {ordonnerComptes(comptes).map((c) => [
                <tr key={c.id} data-identifiant={c.identifiant}>
                  <td class="mavelo-equipe-identifiant" data-libelle={COLONNES[0]}>
                    {c.identifiant}
                  </td>
                  <td data-libelle={COLONNES[1]}>{c.nom_complet}</td>
                  <td data-libelle={COLONNES[2]}>{libelleRole(c.role)}</td>
                  <td data-libelle={COLONNES[3]}>
                    <PremierAcces c={c} />
                  </td>
                  <td data-libelle={COLONNES[4]}>
                    <Badge texte={texteStatutCompte(c)} couleur={c.actif ? 'vert' : 'rouge'} />
                  </td>
                  <td class="mavelo-equipe-actions" data-libelle={COLONNES[5]}>
                    {estProprietaire(c) ? (
                      'Maître'
                    ) : (
                      <>
                        {c.actif && (
                          <button type="button" class="mavelo-btn mavelo-btn-petit" disabled={occupe} onClick={() => surInviter(c)}>
                            Inviter (15 min)
                          </button>
                        )}
                        <button
                          type="button"
                          class={`mavelo-btn mavelo-btn-petit${c.actif ? ' mavelo-btn-danger' : ''}`}
                          disabled={occupe}
                          onClick={() => surActivation(c, !c.actif)}
                        >
                          {c.actif ? 'Révoquer' : 'Réactiver'}
                        </button>
                      </>
                    )}
                  </td>
                </tr>,
                <LigneMessage key={`${c.id}-message`} zone={zoneCompte(c)} />,
              ])}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}
