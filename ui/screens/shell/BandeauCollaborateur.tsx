// Banner above the header in collaborator mode: connection state, who is signed in,
// pending offline operations, the changes the owner's device refused, and the sync and
// sign-out buttons.
import { useState } from 'preact/hooks';
import { CATALOGUE } from '../../core/catalogue';
import type { EntreeFile } from '../../team/fileHorsLigne';
import { libelleRole } from '../../core/droits';
import { TEXTES_COLLABORATEUR as T } from '../../team/textesCollaborateur';

const nomTable = (table: string): string => CATALOGUE.find((m) => m.table === table)?.nom ?? table;

function ListeRefusees(p: { refusees: readonly EntreeFile[]; surOublier(seq: number): void; surFermer(): void }) {
  return (
    <section class="mavelo-refusees" aria-label={T.titreRefusees}>
      <h2>{T.titreRefusees}</h2>
      <ul>
        {p.refusees.map((e) => {
          const m = e.mutation;
          const id = m.type === 'upsert' ? m.record.id : m.id;
          return (
            <li key={e.seq}>
              <span>
                <strong>{nomTable(m.table)}</strong> · {m.type === 'delete' ? 'Suppression' : 'Enregistrement'} {id.slice(0, 8)}
                <br />
                {e.refus?.motif}
              </span>
              <button type="button" class="mavelo-btn" onClick={() => p.surOublier(e.seq!)}>
                {T.retirerRefusee}
              </button>
            </li>
          );
        })}
      </ul>
      <button type="button" class="mavelo-btn" onClick={p.surFermer}>
        {T.fermerRefusees}
      </button>
    </section>
  );
}

export function BandeauCollaborateur(p: {
  connecte: boolean;
  nomComplet: string;
  role: string;
  enAttente: number;
  refusees: readonly EntreeFile[];
  surOublierRefusee(seq: number): void;
  surSynchroniser: () => void;
  surDeconnecter: () => void;
}) {
  const [liste, setListe] = useState(false);
  const ouverte = liste && p.refusees.length > 0;
  return (
    <>
      <div class={p.connecte ? 'mavelo-bandeau-collab' : 'mavelo-bandeau-collab mavelo-hors-ligne'} role="status">
        <span>
          {p.connecte ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)'}
          {' · '}
          {p.nomComplet} ({libelleRole(p.role)}){p.enAttente > 0 && <strong> · {p.enAttente} opération(s) en attente</strong>}
        </span>
        <span class="mavelo-bandeau-collab-actions">
          {p.refusees.length > 0 && (
            <button type="button" class="mavelo-btn" aria-expanded={ouverte} onClick={() => setListe((v) => !v)}>
              {T.refusees(p.refusees.length)}
            </button>
          )}
          <button type="button" class="mavelo-btn" onClick={p.surSynchroniser}>
            Synchroniser
          </button>
          <button type="button" class="mavelo-btn" onClick={p.surDeconnecter}>
            Déconnexion
          </button>
        </span>
      </div>
      {ouverte && <ListeRefusees refusees={p.refusees} surOublier={p.surOublierRefusee} surFermer={() => setListe(false)} />}
    </>
  );
}
