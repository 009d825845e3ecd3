// First start of the owner's device: the owner account and the organisation identity,
// in two steps, with a draft kept across reloads (never the PIN).
import { useEffect, useMemo, useState } from 'preact/hooks';
import { NOM_APPLICATION } from '../../core/identity';
import { CODE_PAYS_DEFAUT, PAYS, libellePays } from '../../core/pays';
import { VILLE_SIGNATURE_DEFAUT, type Structure } from '../../core/structure';
import {
  filtrerPin,
  IDENTIFIANT_PROPRIETAIRE_DEFAUT,
  SIGNATAIRE_FONCTION_FORMULAIRE,
  verifierInitialisation,
  type Compte,
} from '../../security/compte';
import { AppareilDejaInitialise, creerCompteProprietaire } from '../../security/comptesLocaux';
import { uneALaFois } from '../../core/uneALaFois';
import { effacerBrouillon, ecrireBrouillon, lireBrouillon, type BrouillonInitialisation } from './brouillon';

const DEFAUTS: BrouillonInitialisation = {
  etape: 1,
  identifiant: IDENTIFIANT_PROPRIETAIRE_DEFAUT,
  nomOrganisme: '',
  paysCode: CODE_PAYS_DEFAUT,
  villeSignature: VILLE_SIGNATURE_DEFAUT,
  signataireNom: '',
  signataireFonction: SIGNATAIRE_FONCTION_FORMULAIRE,
};

function Champ(p: { id: string; libelle: string; valeur: string; surSaisie: (v: string) => void; autocomplete?: string }) {
  return (
    <div class="mavelo-champ">
      <label for={p.id}>{p.libelle}</label>
      <input
        id={p.id}
        type="text"
        value={p.valeur}
        autocomplete={p.autocomplete ?? 'off'}
        onInput={(e) => p.surSaisie((e.target as HTMLInputElement).value)}
      />
    </div>
  );
}

export function Initialisation({
  surCree,
  surDejaInitialise,
}: {
  surCree: (c: Compte, s: Structure) => void;
  /** The owner was created meanwhile elsewhere (another tab): sign in instead. */
  surDejaInitialise: () => void;
}) {
  const [brouillon, setBrouillon] = useState<BrouillonInitialisation>(() => {
    const b = lireBrouillon(DEFAUTS);
    return { ...b, etape: b.etape === 2 ? 2 : 1 };
  });
  const [pin, setPin] = useState('');
  const [confirmationPin, setConfirmationPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);
  const uneCreation = useMemo(() => uneALaFois(setEnCours), []);

  useEffect(() => ecrireBrouillon(brouillon), [brouillon]);

  const modifier = (champ: keyof BrouillonInitialisation) => (v: string) => setBrouillon((b) => ({ ...b, [champ]: v }));

  /** A shown refusal is checked again as the PIN is corrected: it goes, or becomes the next one, at once. */
  const revoirErreur = (saisie: { pin?: string; confirmationPin?: string }) => {
    if (erreur === '') return;
    setErreur(verifierInitialisation({ identifiant: brouillon.identifiant, pin, confirmationPin, ...saisie }) ?? '');
  };

  const saisiePin = (garder: (v: string) => void) => (e: Event) => {
    const cible = e.target as HTMLInputElement;
    const v = filtrerPin(cible.value);
    cible.value = v;
    garder(v);
  };

  const creer = () =>
    uneCreation(async () => {
      const refus = verifierInitialisation({ identifiant: brouillon.identifiant, pin, confirmationPin });
      if (refus) {
        setErreur(refus);
        return;
      }
      setErreur('');
      try {
        const { compte, structure } = await creerCompteProprietaire({ ...brouillon, pin });
        effacerBrouillon();
        surCree(compte, structure);
      } catch (e) {
        if (e instanceof AppareilDejaInitialise) {
          effacerBrouillon();
          surDejaInitialise();
          return;
        }
        setErreur(e instanceof Error ? e.message : String(e));
      }
    });

  const boutonCreer = (
    <button type="submit" class="mavelo-btn mavelo-btn-primaire" disabled={enCours}>
      Créer le compte et démarrer
    </button>
  );

  return (
    <main class="mavelo-acces">
      <form
        class="mavelo-carte mavelo-acces-carte"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void creer();
        }}
      >
        <div class="mavelo-acces-entete">
          <img src="/favicon.svg" alt="" width={44} height={44} />
          <div class="mavelo-acces-entete-texte">
            <h1 class="mavelo-acces-titre">{NOM_APPLICATION}</h1>
            <p class="mavelo-acces-sous-titre">Initialisation de l'appareil maître</p>
          </div>
        </div>

        {brouillon.etape === 1 ? (
          <>
            <Champ
              id="mavelo-init-identifiant"
              libelle="Identifiant du Propriétaire *"
              valeur={brouillon.identifiant}
              surSaisie={modifier('identifiant')}
              autocomplete="username"
            />
            <div class="mavelo-champ">
              <label for="mavelo-init-pin">Code PIN personnel (6 chiffres) *</label>
              <input
                id="mavelo-init-pin"
                type="password"
                inputMode="numeric"
                autocomplete="new-password"
                maxLength={6}
                value={pin}
                onInput={saisiePin((v) => {
                  setPin(v);
                  revoirErreur({ pin: v });
                })}
              />
            </div>
            <div class="mavelo-champ">
              <label for="mavelo-init-pin-confirmation">Confirmez le code PIN *</label>
              <input
                id="mavelo-init-pin-confirmation"
                type="password"
                inputMode="numeric"
                autocomplete="new-password"
                maxLength={6}
                value={confirmationPin}
                onInput={saisiePin((v) => {
                  setConfirmationPin(v);
                  revoirErreur({ confirmationPin: v });
                })}
              />
            </div>
            <div class="mavelo-champ">
              <label for="mavelo-init-pays">Pays et devise (CFA / RDC hors ligne) *</label>
              <select
                id="mavelo-init-pays"
                value={brouillon.paysCode}
                onChange={(e) => modifier('paysCode')((e.target as HTMLSelectElement).value)}
              >
                {PAYS.map((p) => (
                  <option key={p.code} value={p.code}>
                    {libellePays(p)}
                  </option>
                ))}
              </select>
            </div>
            <div class="mavelo-acces-actions">
              <button type="button" class="mavelo-btn" onClick={() => setBrouillon((b) => ({ ...b, etape: 2 }))}>
                Configurer ma structure
              </button>
              {boutonCreer}
            </div>
          </>
        ) : (
          <>
            <Champ
              id="mavelo-init-structure"
              libelle="Nom de votre structure"
              valeur={brouillon.nomOrganisme}
              surSaisie={modifier('nomOrganisme')}
              autocomplete="organization"
            />
            <Champ
              id="mavelo-init-ville"
              libelle="Ville de signature"
              valeur={brouillon.villeSignature}
              surSaisie={modifier('villeSignature')}
            />
            <Champ
              id="mavelo-init-signataire"
              libelle="Nom complet du signataire"
              valeur={brouillon.signataireNom}
              surSaisie={modifier('signataireNom')}
              autocomplete="name"
            />
            <Champ
              id="mavelo-init-fonction"
              libelle="Fonction du signataire"
              valeur={brouillon.signataireFonction}
              surSaisie={modifier('signataireFonction')}
            />
            <div class="mavelo-acces-actions">
              <button type="button" class="mavelo-btn" onClick={() => setBrouillon((b) => ({ ...b, etape: 1 }))}>
                Précédent
              </button>
              {boutonCreer}
            </div>
          </>
        )}
        {erreur && (
          <p class="mavelo-erreur" role="alert">
            {erreur}
          </p>
        )}
      </form>
    </main>
  );
}
