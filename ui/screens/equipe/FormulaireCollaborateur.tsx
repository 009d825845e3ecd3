// Card "Créer un collaborateur": the account's name, identifier, initial PIN and password,
// WhatsApp number, role and the Wi-Fi name the invitation message mentions.
import { useMemo, useState } from 'preact/hooks';
import { paysParCode } from '../../core/pays';
import { creerCollaborateur } from '../../team/comptesEquipe';
import type { Invitation } from '../../team/invitations';
import { adresseBaseInvitations } from '../../team/relaisPartage';
import { OPTIONS_ROLE_COLLABORATEUR, ROLE_COLLABORATEUR_DEFAUT, ROLES_COLLABORATEUR } from '../../team/roles';
import { SaisieChiffres } from '../composants/SaisieChiffres';
import { MessageZone } from './messagesEquipe';
import { uneALaFois } from '../../core/uneALaFois';
import type { ProprietesEcran } from '../shell/contrat';

interface Proprietes extends ProprietesEcran {
  nomWifi: string;
  surNomWifi(nom: string): void;
  annoncer(message: string): void;
  /** The account exists: its invitation and the confirmation, shown with the invitation. */
  surCree(invitation: Invitation, message: string): void;
}

export function FormulaireCollaborateur({ session, nomWifi, surNomWifi, annoncer, surCree }: Proprietes) {
  const [nomComplet, setNomComplet] = useState('');
  const [identifiant, setIdentifiant] = useState('');
  const [pin, setPin] = useState('');
  const [motDePasse, setMotDePasse] = useState('');
  const [telephone, setTelephone] = useState(() => `${paysParCode(session.structure.paysCode).indicatif} `);
  const [role, setRole] = useState<string>(ROLE_COLLABORATEUR_DEFAUT);
  const [enCours, setEnCours] = useState(false);
  const lancer = useMemo(() => uneALaFois(setEnCours), []);

  const creer = () =>
    lancer(async () => {
      try {
        const r = await creerCollaborateur(
          { nomComplet, identifiant, pin, motDePasse, telephoneWhatsapp: telephone, role },
          session.compte.identifiant,
          adresseBaseInvitations(),
        );
        if (!r.ok) {
          annoncer(r.message);
          return;
        }
        // The initial secrets are not kept on screen once the account exists.
        setNomComplet('');
        setIdentifiant('');
        setMotDePasse('');
        setPin('');
        // Nor the role: the next account starts on the default one, never on a right given to someone else.
        setRole(ROLE_COLLABORATEUR_DEFAUT);
        surCree(r.invitation, r.message);
      } catch (e) {
        annoncer(e instanceof Error ? e.message : String(e));
      }
    });

  const champ = (id: string, libelle: string, valeur: string, changer: (v: string) => void, autres: Record<string, string> = {}) => (
    <div class="mavelo-champ">
      <label for={id}>{libelle}</label>
      <input id={id} value={valeur} onInput={(e) => changer((e.currentTarget as HTMLInputElement).value)} {...autres} />
    </div>
  );

  return (
    <section class="mavelo-carte mavelo-equipe-carte" aria-labelledby="equipe-creer-titre">
      <h2 id="equipe-creer-titre">Créer un collaborateur &amp; générer son invitation (15 min)</h2>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void creer();
        }}
      >
        <div class="mavelo-equipe-champs">
          {champ('equipe-nom', 'Nom complet *', nomComplet, setNomComplet, { autocomplete: 'off', maxLength: '120' })}
          {champ('equipe-identifiant', 'Identifiant *', identifiant, setIdentifiant, {
            autocomplete: 'off',
            autocapitalize: 'none',
            maxLength: '64',
          })}
          <div class="mavelo-champ">
            <label for="equipe-pin">PIN (6 chiffres) *</label>
            <SaisieChiffres id="equipe-pin" type="password" autocomplete="new-password" valeur={pin} surSaisie={setPin} />
          </div>
          {champ('equipe-mot-de-passe', 'Mot de passe *', motDePasse, setMotDePasse, {
            type: 'password',
            autocomplete: 'new-password',
            placeholder: '6 caractères min.',
            maxLength: '128',
          })}
          {champ('equipe-whatsapp', 'N° WhatsApp', telephone, setTelephone, { type: 'tel', autocomplete: 'off', maxLength: '32' })}
          <div class="mavelo-champ">
            <label for="equipe-role">Rôle</label>
            <select id="equipe-role" value={role} onChange={(e) => setRole((e.currentTarget as HTMLSelectElement).value)}>
              {ROLES_COLLABORATEUR.map((code) => (
                <option key={code} value={code}>
                  {OPTIONS_ROLE_COLLABORATEUR[code]}
                </option>
              ))}
            </select>
          </div>
          {champ('equipe-wifi', 'Nom Wi-Fi', nomWifi, surNomWifi, { autocomplete: 'off', maxLength: '64' })}
        </div>
        <button type="submit" class="mavelo-btn mavelo-btn-primaire" disabled={enCours} aria-busy={enCours}>
          Créer collaborateur &amp; invitation 15 min
        </button>
      </form>
      <MessageZone zone="creation" />
    </section>
  );
}
