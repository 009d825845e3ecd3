// The encrypted backup dialog, in export or restore mode. The derivation takes seconds on a
// slow PC: the dialog says the work is under way, and a press while it runs does nothing.
import { useDialogueModal } from '../../widgets/dialogueModal';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { enregistrerFichier } from '../../bridge';
import { fermerAuVerrou } from '../../core/fermetureAuVerrou';
import { CATALOGUE } from '../../core/catalogue';
import type { Structure } from '../../core/structure';
import { formaterNombreFrancais } from '../../core/nombres';
import {
  dechiffrerFichierSauvegarde,
  exporterSauvegarde,
  restaurerContenuDechiffre,
  type IssueDechiffrement,
  type IssueRestauration,
} from '../../security/actionsSauvegarde';
import { compterFichesActuelles, type ContenuFichier } from '../../security/contenuSauvegarde';
import { uneALaFois } from '../../core/uneALaFois';
import { ATTRIBUT_DIALOGUE_SAUVEGARDE, EVENEMENT_RETOUR_SAUVEGARDE } from '../shell/contrat';

export type ModeSauvegarde = { mode: 'export' } | { mode: 'import'; texteFichier: string };

interface Props {
  demande: ModeSauvegarde;
  structure: Structure;
  identifiant: string;
  surFermer(): void;
  /** The dialog closed on an outcome to show; `restauration` when records were replaced. */
  surTermine(message: string, restauration?: Extract<IssueRestauration, { ok: true }>): void;
}

/**
 * What a restore replaces, said before the passphrase is asked: the counts that follow are this
 * device's, not the file's (which show once it is decrypted, before the confirmation).
 */
export function texteRemplacement(actuelles: readonly { nombre: number }[] | null): string {
  if (!actuelles)
    return "La restauration remplace les fiches actuelles des 5 modules et l'identité de vos documents par le contenu du fichier ; une copie des données actuelles est gardée pour pouvoir l'annuler.";
  const total = actuelles.reduce((n, m) => n + m.nombre, 0);
  return `Les données actuelles de cet appareil (${formaterNombreFrancais(total, 0)} fiche(s) en tout) et l'identité de vos documents seront remplacées par le contenu du fichier ; une copie en est gardée pour pouvoir annuler la restauration. Fiches actuelles :`;
}

/** What the decrypted file holds, shown beside the current counts so that the two can be compared. */
function ContenuDuFichier({ contenu }: { contenu: ContenuFichier }) {
  const total = contenu.modules.reduce((n, m) => n + m.nombre, 0);
  return (
    <div class="mavelo-avertissement-restauration mavelo-contenu-fichier" role="note" aria-label="Contenu du fichier">
      <strong>Le fichier contient : {formaterNombreFrancais(total, 0)} fiche(s) en tout</strong>
      <ul>
        {contenu.modules.map((m) => (
          <li key={m.nomCourt}>
            {m.nomCourt} : {formaterNombreFrancais(m.nombre, 0)} fiche(s) dans le fichier
          </li>
        ))}
        {contenu.identite && <li>Identité de vos documents</li>}
      </ul>
      {contenu.modules.length < CATALOGUE.length && <p>Les modules absents du fichier gardent leurs fiches actuelles.</p>}
      <p>Confirmez pour remplacer les données actuelles par ce contenu.</p>
    </div>
  );
}

export function DialogueSauvegarde({ demande, structure, identifiant, surFermer, surTermine }: Props) {
  const exporter = demande.mode === 'export';
  const [phrase, setPhrase] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);
  const [actuelles, setActuelles] = useState<{ nomCourt: string; nombre: number }[] | null>(null);
  const [dechiffre, setDechiffre] = useState<Extract<IssueDechiffrement, { ok: true }> | null>(null);
  const lanceur = useRef(uneALaFois(setEnCours)).current;
  const boutonConfirmer = useRef<HTMLButtonElement>(null);
  const champ = useRef<HTMLInputElement>(null);
  const vivant = useRef(true);
  const verrouille = useRef(false);
  const enCoursRef = useRef(false);
  enCoursRef.current = enCours;
  const fermerRef = useRef(surFermer);
  fermerRef.current = surFermer;

  // "Back" is heard from the moment the dialog is in the page (its marker sends back here), not
  // only once it is painted.
  useLayoutEffect(() => {
    const surRetour = () => {
      if (!enCoursRef.current) fermerRef.current();
    };
    window.addEventListener(EVENEMENT_RETOUR_SAUVEGARDE, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR_SAUVEGARDE, surRetour);
  }, []);

  useEffect(() => {
    vivant.current = true;
    const retirer = fermerAuVerrou(() => {
      verrouille.current = true;
    });
    if (demande.mode === 'import') {
      compterFichesActuelles().then(
        (c) => vivant.current && setActuelles(c),
        () => undefined,
      );
    }
    return () => {
      vivant.current = false;
      retirer();
    };
  }, []);

  // The passphrase field is disabled once the file is decrypted: the focus goes to the confirmation.
  useEffect(() => {
    if (dechiffre) boutonConfirmer.current?.focus();
  }, [dechiffre]);

  const formulaire = useRef<HTMLFormElement>(null);
  useDialogueModal(formulaire, { premier: champ, fermer: () => !enCoursRef.current && fermerRef.current() });

  const confirmer = () =>
    void lanceur(async () => {
      setErreur('');
      if (exporter) {
        const issue = await exporterSauvegarde(phrase, confirmation, structure, {
          // A session locked meanwhile writes no file.
          enregistrer: async (f) => {
            if (verrouille.current) return { ok: false, message: '' };
            return enregistrerFichier(f);
          },
        });
        if (!vivant.current) return;
        if (issue.fermer) surTermine(issue.message);
        else setErreur(issue.message);
        return;
      }
      // Nothing is replaced before the user has seen what the file holds and confirmed.
      if (!dechiffre) {
        const lu = await dechiffrerFichierSauvegarde(demande.texteFichier, phrase);
        if (!vivant.current) return;
        if (lu.ok) setDechiffre(lu);
        else setErreur(lu.message);
        return;
      }
      const issue = await restaurerContenuDechiffre(dechiffre.clair, identifiant);
      if (!vivant.current) return;
      if (issue.ok) surTermine(issue.message, issue);
      else setErreur(issue.message);
    });

  const titre = exporter ? 'Exporter une sauvegarde chiffrée' : 'Restaurer une sauvegarde chiffrée';
  return (
    <div class="mavelo-voile" {...{ [ATTRIBUT_DIALOGUE_SAUVEGARDE]: '' }}>
      <form
        ref={formulaire}
        class="mavelo-dialogue mavelo-carte mavelo-dialogue-sauvegarde"
        role="dialog"
        aria-modal="true"
        aria-label="Sauvegarde chiffrée AES-256-GCM"
        aria-busy={enCours}
        onSubmit={(e) => {
          e.preventDefault();
          confirmer();
        }}
      >
        <h2>{titre}</h2>
        <p>Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.</p>
        {!exporter && (
          <div class="mavelo-avertissement-restauration" role="note">
            <strong>{texteRemplacement(actuelles)}</strong>
            {actuelles && (
              <ul>
                {actuelles.map((m) => (
                  <li key={m.nomCourt}>
                    {m.nomCourt} : {formaterNombreFrancais(m.nombre, 0)} fiche(s) actuellement
                  </li>
                ))}
              </ul>
            )}
          </div>
        )}
        {dechiffre && <ContenuDuFichier contenu={dechiffre.contenu} />}
        <div class="mavelo-champ">
          <label for="mavelo-phrase-sauvegarde">Phrase secrète *</label>
          <input
            ref={champ}
            id="mavelo-phrase-sauvegarde"
            type="password"
            autocomplete={exporter ? 'new-password' : 'current-password'}
            placeholder="6 caractères minimum"
            value={phrase}
            disabled={enCours || dechiffre !== null}
            aria-invalid={erreur !== ''}
            aria-describedby={erreur ? 'mavelo-erreur-sauvegarde' : undefined}
            onInput={(e) => {
              setPhrase(e.currentTarget.value);
              setErreur('');
            }}
          />
          {erreur && !exporter && (
            <p id="mavelo-erreur-sauvegarde" class="mavelo-erreur" role="alert">
              {erreur}
            </p>
          )}
        </div>
        {exporter && (
          <div class="mavelo-champ">
            <label for="mavelo-phrase-sauvegarde-confirmation">Confirmez la phrase secrète *</label>
            <input
              id="mavelo-phrase-sauvegarde-confirmation"
              type="password"
              autocomplete="new-password"
              value={confirmation}
              disabled={enCours}
              aria-invalid={erreur !== ''}
              aria-describedby={erreur ? 'mavelo-erreur-sauvegarde' : undefined}
              onInput={(e) => {
                setConfirmation(e.currentTarget.value);
                setErreur('');
              }}
            />
            {erreur && (
              <p id="mavelo-erreur-sauvegarde" class="mavelo-erreur" role="alert">
                {erreur}
              </p>
            )}
          </div>
        )}
        <p class="mavelo-travail-en-cours" aria-live="polite">
          {enCours
            ? exporter
              ? 'Chiffrement en cours… (quelques secondes)'
              : dechiffre
                ? 'Restauration en cours…'
                : 'Déchiffrement en cours… (quelques secondes)'
            : ''}
        </p>
        <div class="mavelo-dialogue-actions">
          <button type="button" class="mavelo-btn" disabled={enCours} onClick={surFermer}>
            Annuler
          </button>
          <button ref={boutonConfirmer} type="submit" class="mavelo-btn mavelo-btn-primaire" disabled={enCours} aria-busy={enCours}>
            {exporter ? 'Chiffrer et enregistrer' : dechiffre ? 'Confirmer la restauration' : 'Déchiffrer le fichier'}
          </button>
        </div>
      </form>
    </div>
  );
}
