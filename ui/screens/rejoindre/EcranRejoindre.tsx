// The collaborator's join screen: the invitation code tab and the direct sign-in tab, with the
// first-access personalisation block.
import { useMemo, useState } from 'preact/hooks';
import { NOM_APPLICATION } from '../../core/identity';
import { hacherSecret, nouveauSel } from '../../security/identifiants';
import {
  chiffres6,
  contexteDirect,
  seConnecter,
  validerCodeInvitation,
  type ContexteConnexion,
  type IssueConnexion,
  type SaisieConnexion,
} from '../../team/connexionCollaborateur';
import { AUTEUR_INCONNU, type ResumeAuteur } from '../../team/fileHorsLigne';
import { libelleAppareil } from '../../team/sessionsWifi';
import { TEXTES_COLLABORATEUR, TEXTES_REJOINDRE as T } from '../../team/textesCollaborateur';
import { uneALaFois } from '../../core/uneALaFois';
import { finOrdinaire, lireConnexionPassee, ongletInitial, retenirConnexion, type Onglet } from './accueilRejoindre';
import './rejoindre.css';

export interface ProprietesEcranRejoindre {
  structureNom: string;
  invite: string;
  /** The message that ended the previous session, if any. */
  messageFin: string;
  /** Changes stored in this browser, per account: each is sent only in its author's session. */
  attentes?: readonly ResumeAuteur[];
  surConnecte(issue: Extract<IssueConnexion, { ok: true }>): Promise<void>;
}

/** The lines telling who has changes waiting (refused, or in conflict) in this browser. */
export function lignesAttente(attentes: readonly ResumeAuteur[]): string[] {
  const lignes: string[] = [];
  for (const a of attentes) {
    if (a.auteur === AUTEUR_INCONNU) {
      if (a.enAttente + a.refusees > 0) lignes.push(TEXTES_COLLABORATEUR.auteurInconnu(a.enAttente + a.refusees));
      continue;
    }
    if (a.enAttente > 0) lignes.push(TEXTES_COLLABORATEUR.enAttentePour(a.enAttente, a.auteur));
    if (a.refusees > 0) lignes.push(TEXTES_COLLABORATEUR.refuseesPour(a.refusees, a.auteur));
    if (a.conflits > 0) lignes.push(TEXTES_COLLABORATEUR.conflitsPour(a.conflits, a.auteur));
  }
  return lignes;
}

const SAISIE_VIDE: SaisieConnexion = {
  identifiant: '',
  motDePasse: '',
  pin: '',
  nouveauMdp: '',
  confirmationMdp: '',
  nouveauPin: '',
  confirmationPin: '',
};

function Champ(p: {
  id: string;
  libelle: string;
  valeur: string;
  surSaisie(v: string): void;
  type?: string;
  pin?: boolean;
  lectureSeule?: boolean;
  autocomplete?: string;
}) {
  return (
    <div class="mavelo-champ">
      <label for={p.id}>{p.libelle}</label>
      <input
        id={p.id}
        type={p.type ?? 'text'}
        {...(p.pin ? { inputMode: 'numeric', maxLength: 6 } : {})}
        {...(p.id === 'mavelo-rejoindre-code' ? { placeholder: '000000' } : {})}
        readOnly={p.lectureSeule === true}
        autocomplete={p.autocomplete ?? 'off'}
        value={p.valeur}
        onInput={(e) => {
          const cible = e.target as HTMLInputElement;
          const v = p.pin ? chiffres6(cible.value) : cible.value;
          cible.value = v;
          p.surSaisie(v);
        }}
      />
    </div>
  );
}

export function EcranRejoindre(p: ProprietesEcranRejoindre) {
  const [onglet, setOnglet] = useState<Onglet>(() => ongletInitial(chiffres6(p.invite), lireConnexionPassee()));
  const [code, setCode] = useState(() => chiffres6(p.invite));
  const [ctx, setCtx] = useState<ContexteConnexion | null>(null);
  const [saisie, setSaisie] = useState<SaisieConnexion>(SAISIE_VIDE);
  const [info, setInfo] = useState(() => (finOrdinaire(p.messageFin) ? p.messageFin : ''));
  const [erreur, setErreur] = useState(() => (finOrdinaire(p.messageFin) ? '' : p.messageFin));
  const [occupe, setOccupe] = useState(false);
  const [calcul, setCalcul] = useState('');
  const uneAction = useMemo(() => uneALaFois(setOccupe), []);
  const deviceLabel = libelleAppareil(navigator.userAgent);

  const modifier = (cle: keyof SaisieConnexion) => (v: string) => {
    setSaisie((s) => ({ ...s, [cle]: v }));
    // Without a validated code, another identifier needs its own salt.
    if (cle === 'identifiant') setCtx((c) => (c && c.codeInvite === '' ? contexteDirect(v) : c));
  };

  const choisirOnglet = (o: Onglet) => {
    setOnglet(o);
    setErreur('');
    setInfo('');
    setCtx(o === 'direct' ? contexteDirect(saisie.identifiant) : null);
  };

  const validerCode = () =>
    void uneAction(async () => {
      setErreur('');
      const r = await validerCodeInvitation(code, { requete: (...a) => fetch(...a), deviceLabel });
      if (!r.ok) {
        setErreur(r.message);
        return;
      }
      setCtx(r.contexte);
      setSaisie({ ...SAISIE_VIDE, identifiant: r.contexte.identifiant });
      setInfo(r.message);
    });

  const connecter = () =>
    void uneAction(async () => {
      setErreur('');
      const depart = ctx ?? contexteDirect(saisie.identifiant);
      try {
        const r = await seConnecter(saisie, depart, {
          requete: (...a) => fetch(...a),
          hacher: (secret, sel) => hacherSecret(secret, sel),
          nouveauSel,
          deviceLabel,
          surCalcul: (n, total) => setCalcul(`${T.calculEnCours} ${n}/${total}`),
        });
        if (r.ok) {
          setInfo('');
          retenirConnexion(depart.codeInvite);
          await p.surConnecte(r);
          return;
        }
        if (r.contexte) setCtx(r.contexte);
        setErreur(r.message);
      } finally {
        setCalcul('');
      }
    });

  const enConnexion = onglet === 'direct' || ctx !== null;
  const c = ctx ?? contexteDirect(saisie.identifiant);
  const invitationValidee = c.codeInvite !== '';
  const titre = onglet === 'invitation' ? T.titreInvitation : T.titreConnexion;

  return (
    <main class="mavelo-acces">
      <form
        class="mavelo-carte mavelo-acces-carte mavelo-rejoindre"
        aria-busy={occupe}
        onSubmit={(e) => {
          e.preventDefault();
          if (enConnexion) connecter();
          else validerCode();
        }}
      >
        <div class="mavelo-acces-entete">
          <img src="/favicon.svg" alt="" width={44} height={44} />
          <div class="mavelo-acces-entete-texte">
            <h1 class="mavelo-acces-titre">{titre}</h1>
            <p class="mavelo-acces-sous-titre">
              {NOM_APPLICATION} · {p.structureNom || T.sousTitreDefaut}
            </p>
          </div>
        </div>
        <div class="mavelo-onglets" role="tablist">
          {(['invitation', 'direct'] as const).map((o) => (
            <button
              key={o}
              type="button"
              role="tab"
              aria-selected={onglet === o}
              class={onglet === o ? 'mavelo-btn mavelo-btn-primaire' : 'mavelo-btn'}
              onClick={() => choisirOnglet(o)}
            >
              {o === 'invitation' ? T.ongletInvitation : T.ongletDirect}
            </button>
          ))}
        </div>
        {info && (
          <p class="mavelo-info" role="status">
            {info}
          </p>
        )}
        {lignesAttente(p.attentes ?? []).length > 0 && (
          <ul class="mavelo-attentes" aria-label="Modifications gardées sur ce navigateur">
            {lignesAttente(p.attentes ?? []).map((l) => (
              <li key={l}>{l}</li>
            ))}
          </ul>
        )}

        {!enConnexion ? (
          <>
            <p>{T.consigneCode}</p>
            <Champ key="mavelo-rejoindre-code" id="mavelo-rejoindre-code" libelle={T.champCode} valeur={code} surSaisie={setCode} pin />
            <button type="submit" class="mavelo-btn mavelo-btn-primaire mavelo-btn-large" disabled={occupe}>
              {occupe ? T.verification : T.boutonCode}
            </button>
          </>
        ) : (
          <>
            {c.nom && (
              <p>
                {T.collaborateur}
                <strong>{c.nom}</strong>
              </p>
            )}
            <Champ
              key="mavelo-rejoindre-identifiant"
              id="mavelo-rejoindre-identifiant"
              libelle={T.champIdentifiant}
              valeur={saisie.identifiant}
              surSaisie={modifier('identifiant')}
              lectureSeule={invitationValidee}
              autocomplete="username"
            />
            {c.aMotDePasse && (
              <Champ
                key="mavelo-rejoindre-mdp"
                id="mavelo-rejoindre-mdp"
                libelle={c.premierAcces ? T.champMotDePasseInitial : T.champMotDePasse}
                valeur={saisie.motDePasse}
                surSaisie={modifier('motDePasse')}
                type="password"
                autocomplete="current-password"
              />
            )}
            <Champ
              key="mavelo-rejoindre-pin"
              id="mavelo-rejoindre-pin"
              libelle={c.premierAcces ? T.champPinInitial : T.champPin}
              valeur={saisie.pin}
              surSaisie={modifier('pin')}
              type="password"
              pin
            />
            {c.premierAcces && (
              <fieldset class="mavelo-premier-acces">
                <legend>{T.blocPremierAcces}</legend>
                <Champ
                  key="mavelo-rejoindre-nouveau-mdp"
                  id="mavelo-rejoindre-nouveau-mdp"
                  libelle={T.champNouveauMdp}
                  valeur={saisie.nouveauMdp}
                  surSaisie={modifier('nouveauMdp')}
                  type="password"
                  autocomplete="new-password"
                />
                <Champ
                  key="mavelo-rejoindre-confirmation-mdp"
                  id="mavelo-rejoindre-confirmation-mdp"
                  libelle={T.champConfirmationMdp}
                  valeur={saisie.confirmationMdp}
                  surSaisie={modifier('confirmationMdp')}
                  type="password"
                  autocomplete="new-password"
                />
                <Champ
                  key="mavelo-rejoindre-nouveau-pin"
                  id="mavelo-rejoindre-nouveau-pin"
                  libelle={T.champNouveauPin}
                  valeur={saisie.nouveauPin}
                  surSaisie={modifier('nouveauPin')}
                  type="password"
                  pin
                />
                <Champ
                  key="mavelo-rejoindre-confirmation-pin"
                  id="mavelo-rejoindre-confirmation-pin"
                  libelle={T.champConfirmationPin}
                  valeur={saisie.confirmationPin}
                  surSaisie={modifier('confirmationPin')}
                  type="password"
                  pin
                />
              </fieldset>
            )}
            <button type="submit" class="mavelo-btn mavelo-btn-primaire mavelo-btn-large" disabled={occupe}>
              {occupe ? T.authentification : c.premierAcces ? T.boutonPremierAcces : T.boutonConnexion}
            </button>
            {calcul && (
              <p class="mavelo-info" role="status" aria-live="polite">
                {calcul}
              </p>
            )}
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
