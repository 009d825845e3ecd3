// The sign-in screen shown whenever the owner's device is locked: account, PIN field,
// six dots with their status line, and the keypad.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { NOM_APPLICATION } from '../../core/identity';
import { comptesPourConnexion, deverrouiller, filtrerPin, ligneEtatPin, type Compte } from '../../security/compte';
import { hacherSecret } from '../../security/identifiants';
import { ajusterTexte } from '../shell/ajustementTexte';

const SOUS_TITRE_DEFAUT = 'Session verrouillée — Déverrouillage local par PIN';

export interface ProprietesConnexion {
  raison: string;
  comptes: readonly Compte[];
  compteCourant: Compte | null;
  relireComptes: () => Promise<Compte[]>;
  surDeverrouille: (c: Compte) => void;
}

export function ConnexionPin(p: ProprietesConnexion) {
  const actifs = comptesPourConnexion(p.comptes);
  const liste = actifs.length > 1;
  const [identifiant, setIdentifiant] = useState(() => {
    if (liste) return actifs[0].identifiant;
    return (actifs[0] ?? p.compteCourant ?? p.comptes[0])?.identifiant ?? '';
  });
  const [pin, setPin] = useState('');
  const [verification, setVerification] = useState(false);
  const [erreurPin, setErreurPin] = useState(false);
  const [message, setMessage] = useState('');
  const enCours = useRef(false);
  const titre = useRef<HTMLHeadingElement>(null);
  const champPin = useRef<HTMLInputElement>(null);
  const champCompte = useRef<HTMLInputElement>(null);

  // Ready to type: the PIN when the account is known, else the account.
  useLayoutEffect(() => {
    (identifiant === '' && champCompte.current ? champCompte.current : champPin.current)?.focus();
  }, []);

  useLayoutEffect(() => {
    const el = titre.current;
    if (!el) return;
    const ajuster = () => ajusterTexte(el, { min: 13.5, max: 20 });
    ajuster();
    window.addEventListener('resize', ajuster);
    window.addEventListener('orientationchange', ajuster);
    return () => {
      window.removeEventListener('resize', ajuster);
      window.removeEventListener('orientationchange', ajuster);
    };
  }, []);

  const changerPin = (valeur: string) => {
    if (enCours.current) return;
    setPin(filtrerPin(valeur));
    if (erreurPin || message) {
      setErreurPin(false);
      setMessage('');
    }
  };

  const soumettre = async () => {
    if (enCours.current) return;
    enCours.current = true;
    setVerification(true);
    try {
      let comptes: readonly Compte[] = p.comptes;
      try {
        comptes = await p.relireComptes();
      } catch {
        // the list read at start is still good enough to check against
      }
      const r = await deverrouiller(comptes, identifiant, pin, (s, sel) => hacherSecret(s, sel));
      if (r.ok) {
        p.surDeverrouille(r.compte);
        return;
      }
      setMessage(r.message);
      if (r.pinErrone) {
        setErreurPin(true);
        setPin('');
      }
    } catch (e) {
      setMessage(e instanceof Error ? e.message : String(e));
    } finally {
      enCours.current = false;
      setVerification(false);
    }
  };

  const touche = (chiffre: string) => {
    if (enCours.current || pin.length >= 6) return;
    changerPin(pin + chiffre);
  };

  return (
    <main class="mavelo-acces">
      <form
        class="mavelo-carte mavelo-acces-carte mavelo-connexion"
        onSubmit={(e) => {
          e.preventDefault();
          void soumettre();
        }}
        noValidate
      >
        <div class="mavelo-acces-entete">
          <img src="/favicon.svg" alt="" width={44} height={44} />
          <div class="mavelo-acces-entete-texte">
            <h1 ref={titre} class="mavelo-acces-titre">
              {NOM_APPLICATION}
            </h1>
            <p class="mavelo-acces-sous-titre">{p.raison || SOUS_TITRE_DEFAUT}</p>
          </div>
        </div>

        <div class="mavelo-champ">
          <label for="mavelo-connexion-compte">Compte *</label>
          {liste ? (
            <select
              id="mavelo-connexion-compte"
              value={identifiant}
              onChange={(e) => setIdentifiant((e.target as HTMLSelectElement).value)}
            >
              {actifs.map((c) => (
                <option key={c.id} value={c.identifiant}>
                  {c.nom_complet} ({c.identifiant})
                </option>
              ))}
            </select>
          ) : (
            <input
              ref={champCompte}
              id="mavelo-connexion-compte"
              type="text"
              autocomplete="username"
              autocapitalize="off"
              spellcheck={false}
              value={identifiant}
              onInput={(e) => setIdentifiant((e.target as HTMLInputElement).value)}
            />
          )}
        </div>

        <div class="mavelo-champ">
          <label for="mavelo-connexion-pin">Code PIN (6 chiffres) *</label>
          <input
            ref={champPin}
            id="mavelo-connexion-pin"
            class={erreurPin ? 'mavelo-champ-erreur' : ''}
            type="password"
            inputMode="numeric"
            autocomplete="current-password"
            placeholder="••••••"
            maxLength={6}
            value={pin}
            aria-describedby="mavelo-connexion-etat"
            onInput={(e) => {
              const cible = e.target as HTMLInputElement;
              changerPin(cible.value);
              cible.value = filtrerPin(cible.value);
            }}
          />
          <div class="mavelo-points-pin" aria-hidden="true">
            {[0, 1, 2, 3, 4, 5].map((i) => (
              <span key={i} class={i < pin.length ? 'mavelo-point mavelo-point-plein' : 'mavelo-point'} />
            ))}
          </div>
          <p id="mavelo-connexion-etat" class={erreurPin ? 'mavelo-etat-pin mavelo-etat-erreur' : 'mavelo-etat-pin'} aria-live="polite">
            {ligneEtatPin(pin.length, verification, erreurPin)}
          </p>
        </div>

        <div class="mavelo-clavier-pin" role="group" aria-label="Clavier numérique PIN">
          {['1', '2', '3', '4', '5', '6', '7', '8', '9'].map((c) => (
            <button key={c} type="button" class="mavelo-touche" onClick={() => touche(c)}>
              {c}
            </button>
          ))}
          <button
            type="button"
            class="mavelo-touche mavelo-touche-texte"
            aria-label="Effacer le dernier chiffre"
            onClick={() => changerPin(pin.slice(0, -1))}
          >
            Effacer
          </button>
          <button type="button" class="mavelo-touche" onClick={() => touche('0')}>
            0
          </button>
          <button
            type="button"
            class="mavelo-touche mavelo-touche-ok"
            disabled={verification || pin.length < 6}
            onClick={() => void soumettre()}
          >
            OK
          </button>
        </div>

        {message && (
          <p class="mavelo-erreur" role="alert">
            {message}
          </p>
        )}

        <button type="submit" class="mavelo-btn mavelo-btn-primaire mavelo-btn-large" disabled={verification}>
          {verification ? 'Vérification...' : "Déverrouiller l'application"}
        </button>
      </form>
    </main>
  );
}
