// The audit journal screen: the 80 latest entries, the chain check and the A4 document.
import { useEffect, useRef, useState } from 'preact/hooks';
import { documentJournal, BASE_FICHIER_JOURNAL, ENTETES_ECRAN, horodatageAffiche, messageVerification } from './documentJournal';
import { messageErreurImpression, messageImpression } from '../../documents/messagesModule';
import { imprimerDocument } from '../../documents/operationsPdf';
import { ouvrirVisionneuse } from '../../documents/ouvrirVisionneuse';
import { lireDernieresEntreesJournal, verifierChaineJournal, type EntreeJournal } from '../../core/journal';
import type { ProprietesEcran } from '../shell/contrat';
import { Icone } from '../../widgets/Icone';
import { PanneauMessage } from '../composants/PanneauMessage';
import { cibleAffichee, lireFichesCiblees } from './ciblesJournal';
import type { Fiche } from '../../core/fiche';
import './journal.css';

const DUREE_COPIE_MS = 1800;

function BoutonEmpreinte({ hash }: { hash: string }) {
  const [copie, setCopie] = useState(false);
  const minuteur = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (minuteur.current) clearTimeout(minuteur.current);
    },
    [],
  );
  const copier = async () => {
    try {
      await navigator.clipboard.writeText(hash);
    } catch {
      return;
    }
    setCopie(true);
    if (minuteur.current) clearTimeout(minuteur.current);
    minuteur.current = setTimeout(() => setCopie(false), DUREE_COPIE_MS);
  };
  return (
    <button
      type="button"
      class="mavelo-btn mavelo-journal-empreinte"
      title={`Copier l'empreinte intégrale : ${hash}`}
      onClick={() => void copier()}
    >
      {copie ? 'Copié' : hash.slice(0, 10)}
    </button>
  );
}

export function EcranJournal({ session }: ProprietesEcran) {
  const [entrees, setEntrees] = useState<EntreeJournal[] | null>(null);
  const [verification, setVerification] = useState('');
  const [message, setMessage] = useState('');
  const [fichesCiblees, setFichesCiblees] = useState<ReadonlyMap<string, Fiche>>(new Map());
  const autorise = !session.collaborateur && session.permissions.peutVoirAudit;

  useEffect(() => {
    if (!autorise) return;
    lireDernieresEntreesJournal()
      .then((liste) => {
        setEntrees(liste);
        lireFichesCiblees(liste.map((e) => e.cible)).then(setFichesCiblees, () => undefined);
      })
      .catch((e: unknown) => {
        setEntrees([]);
        setMessage(e instanceof Error ? e.message : String(e));
      });
  }, [autorise]);

  if (!autorise) return null;
  const liste = entrees ?? [];
  const construire = (orientation: 'portrait' | 'landscape') =>
    documentJournal({ entrees: liste, structure: session.structure, orientation, verification });

  const verifier = async () => {
    try {
      setVerification(messageVerification(await verifierChaineJournal()));
    } catch (e) {
      setVerification(e instanceof Error ? e.message : String(e));
    }
  };

  const imprimer = async () => {
    try {
      const r = await imprimerDocument(construire('landscape'));
      setMessage(messageImpression(r.ok, r.message, 'landscape'));
    } catch (e) {
      setMessage(messageErreurImpression(e));
    }
  };

  return (
    <div class="mavelo-journal">
      <PanneauMessage message={message} fermer={() => setMessage('')} />
      <h1 class="mavelo-journal-titre">Journal d'audit SHA-256</h1>
      <div class="mavelo-actions">
        <button type="button" class="mavelo-btn" onClick={() => void verifier()}>
          Vérifier l'intégrité SHA-256
        </button>
        <button
          type="button"
          class="mavelo-btn mavelo-btn-primaire"
          disabled={liste.length === 0}
          onClick={() => ouvrirVisionneuse({ orientation: 'landscape', construire, base: BASE_FICHIER_JOURNAL })}
        >
          <Icone nom="apercu" /> Aperçu &amp; PDF A4
        </button>
        <button type="button" class="mavelo-btn" disabled={liste.length === 0} onClick={() => void imprimer()}>
          <Icone nom="imprimer" /> Imprimer
        </button>
      </div>
      {verification && (
        <p class="mavelo-journal-verification" role="status">
          {verification}
        </p>
      )}
      {entrees === null ? (
        <p>Chargement…</p>
      ) : (
        <div class="mavelo-journal-defilement">
          <table class="mavelo-journal-table">
            <thead>
              <tr>
                {ENTETES_ECRAN.map((t) => (
                  <th key={t} scope="col">
                    {t}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {liste.map((e) => (
                <tr key={e.id}>
                  <td class="horodatage">{horodatageAffiche(e.horodatage)}</td>
                  <td>{e.utilisateur}</td>
                  <td>{e.action}</td>
                  <td class="cible" title={e.cible}>
                    {cibleAffichee(e.cible, fichesCiblees)}
                  </td>
                  <td>
                    <BoutonEmpreinte hash={e.hash_courant} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}
