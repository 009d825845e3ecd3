// The conflict dialog over any screen while version conflicts are pending: always the first
// one, both versions side by side, and the person's choice. The outcome of the last choice
// stays in a message panel at the top of the main area.
import type { ComponentChildren, RefObject } from 'preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useDialogueModal } from '../../widgets/dialogueModal';
import { abonnerConflits, conflitsEnAttente, retirerPremierConflit, viderConflits, type Conflit } from '../../core/conflitsEnAttente';
import { RefusDroit } from '../../core/droits';
import type { Acteur } from '../../core/fiche';
import { MESSAGE_NON_APPLIQUE } from '../../core/mutations';
import { fermerAuVerrou } from '../../core/fermetureAuVerrou';
import { signalerFichesChangees } from '../../core/fichesChangees';
import { versionFiche } from '../../core/ecrituresRecues';
import { lignesComparaison, ligneModule } from '../../team/comparaisonConflit';
import { apresModificationFiche } from '../../team/relaisPartage';
import { resoudreConflit, type ChoixConflit } from '../../team/resolutionConflits';
import {
  BADGES_SOURCE,
  BOUTON_GARDER_LOCALE,
  BOUTON_PRENDRE_DISTANTE,
  BOUTON_REPORTER,
  colonneDistante,
  colonneLocale,
  COLONNE_CHAMP,
  EXPLICATION_CONFLIT,
  LIBELLE_DIALOGUE_CONFLITS,
  LIGNE_SUPPRESSION_DISTANTE,
  LIGNE_SUPPRESSION_LOCALE,
  titreConflits,
} from '../../team/textesSync';
import { uneALaFois } from '../../core/uneALaFois';
import './conflits.css';

export interface ProprietesDialogueConflits {
  acteur: Acteur;
  recompter(): Promise<void>;
  /** Where the owner is (screen and module): the outcome of a choice stays on the screen it was made on. */
  lieu: string;
}

function usePendants(): readonly Conflit[] {
  const [liste, setListe] = useState(conflitsEnAttente);
  useEffect(() => {
    setListe(conflitsEnAttente());
    return abonnerConflits(() => setListe(conflitsEnAttente()));
  }, []);
  return liste;
}

function TableComparaison({ conflit }: { conflit: Conflit }) {
  const lignes = lignesComparaison(conflit);
  return (
    <div class="mavelo-conflit-defilement">
      <table class="mavelo-conflit-tableau">
        <thead>
          <tr>
            <th scope="col">{COLONNE_CHAMP}</th>
            <th scope="col">{colonneLocale(versionFiche(conflit.local))}</th>
            <th scope="col">{colonneDistante(versionFiche(conflit.distant))}</th>
          </tr>
        </thead>
        <tbody>
          {lignes.map((l) => (
            <tr key={l.cle} class={l.differe ? 'mavelo-conflit-differe' : undefined} data-differe={l.differe ? 'oui' : undefined}>
              <th scope="row">{l.libelle}</th>
              <td>{l.local}</td>
              <td>{l.distant}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function DialogueConflits({ acteur, recompter, lieu }: ProprietesDialogueConflits) {
  const liste = usePendants();
  const [enCours, setEnCours] = useState(false);
  const [message, setMessage] = useState('');
  const lancer = useMemo(() => uneALaFois(setEnCours), []);
  const titre = useRef<HTMLHeadingElement>(null);
  const proprietes = useRef({ acteur, recompter });
  proprietes.current = { acteur, recompter };

  // What the dialog shows goes with the session.
  useEffect(() => fermerAuVerrou(viderConflits), []);

  // The outcome answers a choice made here: it does not follow the owner to other screens.
  useEffect(() => setMessage(''), [lieu]);

  // Each new conflict puts the focus on its title, not on a choice: an Enter pressed twice
  // must not settle the next conflict unseen.
  const conflit = liste[0];
  useEffect(() => {
    if (conflit) titre.current?.focus();
  }, [conflit]);

  // The second click of a double click would land on the next conflict once this one is
  // settled: only single clicks (and the keyboard, detail 0) choose.
  const choisir = (e: MouseEvent, c: Conflit, choix: ChoixConflit) => {
    if (e.detail > 1) return;
    void lancer(async () => {
      try {
        const resultat = await resoudreConflit(c, choix, proprietes.current.acteur);
        setMessage(resultat.message);
        // Only the conflict that was shown leaves the list ("Reporter" may have emptied it meanwhile).
        if (resultat.ok && conflitsEnAttente()[0] === c) retirerPremierConflit();
        if (resultat.ok) {
          signalerFichesChangees(c.table);
          apresModificationFiche();
          await proprietes.current.recompter().catch(() => undefined);
        }
      } catch (erreur) {
        setMessage(erreur instanceof RefusDroit ? erreur.message : MESSAGE_NON_APPLIQUE);
      }
    });
  };

  return (
    <>
      {message && (
        <div class="mavelo-message mavelo-conflit-message" role="status">
          <span>{message}</span>
          <button type="button" class="mavelo-btn mavelo-btn-petit" aria-label="Fermer le message" onClick={() => setMessage('')}>
            Fermer
          </button>
        </div>
      )}
      {conflit && (
        <div class="mavelo-voile mavelo-voile-conflits">
          <CadreConflit titre={titre}>
            <h2 ref={titre} tabIndex={-1}>
              {titreConflits(liste.length)}
            </h2>
            <p class="mavelo-conflit-ligne">
              {ligneModule(conflit)}{' '}
              <span class={`mavelo-badge mavelo-conflit-badge mavelo-conflit-${conflit.source}`}>{BADGES_SOURCE[conflit.source]}</span>
            </p>
            <p>{EXPLICATION_CONFLIT}</p>
            {conflit.suppression && <p class="mavelo-conflit-suppression">{LIGNE_SUPPRESSION_LOCALE}</p>}
            {conflit.suppressionDistante && <p class="mavelo-conflit-suppression">{LIGNE_SUPPRESSION_DISTANTE}</p>}
            <TableComparaison conflit={conflit} />
            <div class="mavelo-dialogue-actions">
              <button type="button" class="mavelo-btn" disabled={enCours} onClick={(e) => choisir(e, conflit, 'distant')}>
                {BOUTON_PRENDRE_DISTANTE}
              </button>
              <button type="button" class="mavelo-btn mavelo-btn-primaire" disabled={enCours} onClick={(e) => choisir(e, conflit, 'local')}>
                {BOUTON_GARDER_LOCALE}
              </button>
              <button type="button" class="mavelo-btn" onClick={viderConflits}>
                {BOUTON_REPORTER}
              </button>
            </div>
          </CadreConflit>
        </div>
      )}
    </>
  );
}

/** The dialog holds the keyboard while a conflict is shown; Escape puts the conflicts off, as "Reporter". */
function CadreConflit(p: { titre: RefObject<HTMLHeadingElement>; children: ComponentChildren }) {
  const racine = useRef<HTMLDivElement>(null);
  useDialogueModal(racine, { premier: p.titre, fermer: viderConflits });
  return (
    <div
      ref={racine}
      class="mavelo-dialogue mavelo-carte mavelo-dialogue-conflits"
      role="dialog"
      aria-modal="true"
      aria-label={LIBELLE_DIALOGUE_CONFLITS}
    >
      {p.children}
    </div>
  );
}
