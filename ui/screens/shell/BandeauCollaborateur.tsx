// Banner above the header in collaborator mode: connection state, who is signed in,
// pending offline operations, and the sync and sign-out buttons.
import { libelleRole } from '../../team/roles';
import { lireFile } from '../../team/fileHorsLigne';

/** Number of queued offline operations; an unreadable queue counts as empty. */
export function longueurFileHorsLigne(): number {
  return lireFile().length;
}

export function BandeauCollaborateur(p: {
  connecte: boolean;
  nomComplet: string;
  role: string;
  enAttente: number;
  surSynchroniser: () => void;
  surDeconnecter: () => void;
}) {
  return (
    <div class={p.connecte ? 'mavelo-bandeau-collab' : 'mavelo-bandeau-collab mavelo-hors-ligne'} role="status">
      <span>
        {p.connecte ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)'}
        {' · '}
        {p.nomComplet} ({libelleRole(p.role)})
        {p.enAttente > 0 && <strong> · {p.enAttente} opération(s) en attente</strong>}
      </span>
      <span class="mavelo-bandeau-collab-actions">
        <button type="button" class="mavelo-btn" onClick={p.surSynchroniser}>
          Synchroniser
        </button>
        <button type="button" class="mavelo-btn" onClick={p.surDeconnecter}>
          Déconnexion
        </button>
      </span>
    </div>
  );
}
