import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { base, CLE_INVITATIONS } from '../core/base';
import { baseNeuve } from '../core/baseNeuve';
import { compteToujoursActif, ecouterComptesModifies } from '../security/annonceComptes';
import { deverrouiller } from '../security/compte';
import { lireComptes } from '../security/comptesLocaux';
import { hacherSecret } from '../security/identifiants';
import {
  creerCollaborateur,
  definirActivation,
  invitationsStockees,
  inviterDeNouveau,
  validerCodeSaisi,
  type SaisieCollaborateur,
} from './comptesEquipe';
import { creerInvitation } from './invitations';
import { brancherRelaisPartage } from './relaisPartage';

const saisie = (identifiant: string, autres: Partial<SaisieCollaborateur> = {}): SaisieCollaborateur => ({
  nomComplet: ' Awa Ndinga ',
  identifiant,
  pin: '135790',
  motDePasse: 'mbote-2026',
  telephoneWhatsapp: ' +242 06 123 45 67 ',
  role: 'lecteur',
  ...autres,
});
const BASE_LAN = 'http://192.168.1.20:8787';
const relais = { pousserSnapshot: vi.fn(async () => undefined), lancerCycle: vi.fn(async () => undefined) };

beforeEach(async () => {
  await baseNeuve();
  await base().comptes.put({
    id: '0-proprio',
    identifiant: 'delegue',
    role: 'proprietaire',
    actif: true,
    sel_hex: 'aa',
    pin_hash_hex: 'bb',
  });
  brancherRelaisPartage(relais);
  relais.pousserSnapshot.mockClear();
  relais.lancerCycle.mockClear();
});
afterEach(() => brancherRelaisPartage(null));

const journal = async (action: string) =>
  (await base().journal.where('action').equals(action).toArray()).map((e) => [e.utilisateur, e.cible, e.details]);

describe('creating a collaborator', () => {
  it('stores a lower-case identifier, hashed secrets and the first invitation, and refuses the same identifier in other case', async () => {
    const r = await creerCollaborateur(saisie('  Awa.N '), 'delegue', `${BASE_LAN}/`);
    if (!r.ok) throw new Error(r.message);
    expect(r.message).toBe(`Collaborateur créé (premier accès protégé). Invitation ${r.invitation.code} valable 15 minutes prête.`);
    const stocke = (await base().comptes.get(r.compte.id))!;
    expect(stocke).toMatchObject({
      identifiant: 'awa.n',
      nom_affiche: 'awa.n',
      nom_complet: 'Awa Ndinga',
      role: 'lecteur',
      actif: true,
      premier_acces: true,
      telephone_whatsapp: '+242 06 123 45 67',
    });
    expect(JSON.stringify(stocke)).not.toMatch(/135790|mbote-2026/);
    expect(stocke.pin_hash_hex).toBe(await hacherSecret('135790', stocke.sel_hex as string));
    expect(stocke.mot_de_passe_hash_hex).toBe(await hacherSecret('mbote-2026', stocke.sel_hex as string));
    expect(await invitationsStockees()).toEqual([r.invitation]);
    expect(r.invitation.lien_local).toBe(`${BASE_LAN}/rejoindre-equipe?invite=${r.invitation.code}`);
    expect(await journal('AJOUT_COLLABORATEUR')).toEqual([['delegue', 'awa.n', 'lecteur']]);
    expect(relais.pousserSnapshot).toHaveBeenCalledTimes(1);

    const double = await creerCollaborateur(saisie('AWA.n', { nomComplet: 'Autre' }), 'delegue', BASE_LAN);
    expect(double).toEqual({ ok: false, message: 'Cet identifiant existe déjà sur cet appareil.' });
    expect(await base().comptes.count()).toBe(2);
  });

  it.each([
    ['an empty name', { nomComplet: '  ' }],
    ['an empty identifier', { identifiant: ' ' }],
    ['a five-character password', { motDePasse: '12345' }],
    ['a five-digit PIN', { pin: '13579' }],
    ['a PIN with a letter', { pin: '13579a' }],
  ])('refuses %s and writes nothing', async (_cas, champs) => {
    const r = await creerCollaborateur(saisie('awa', champs), 'delegue', BASE_LAN);
    expect(r).toEqual({
      ok: false,
      message: "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.",
    });
    expect(await base().comptes.count()).toBe(1);
    expect(await base().meta.get(CLE_INVITATIONS)).toBeUndefined();
  });

  it('refuses an identifier taken by a revoked account too', async () => {
    await base().comptes.put({ id: 'x', identifiant: 'Ben', role: 'operateur', actif: false });
    expect(await creerCollaborateur(saisie('ben'), 'delegue', BASE_LAN)).toMatchObject({
      ok: false,
      message: 'Cet identifiant existe déjà sur cet appareil.',
    });
  });
});

describe('checking a code on the owner screen', () => {
  const stocker = (codes: [string, string][]) =>
    base().meta.put({
      cle: CLE_INVITATIONS,
      valeur: codes.map(([code, statut]) => ({
        ...creerInvitation(
          { collaborateurId: 'c', identifiant: 'awa', nomComplet: 'Awa Ndinga', telephoneWhatsapp: '' },
          BASE_LAN,
          new Date(),
          code,
        ),
        statut,
      })),
    });

  it.each([
    ['not six digits', '12345', [], "Saisissez le code d'invitation à 6 chiffres."],
    ['not on this device', '654321', [['123456', 'active']], "Aucun code d'invitation correspondant trouvé sur cet appareil maître."],
    ['already used', '123456', [['123456', 'consommee']], 'Cette invitation a déjà été utilisée.'],
  ] as [string, string, [string, string][], string][])('refuses a code %s', async (_cas, code, codes, message) => {
    await stocker(codes);
    expect(await validerCodeSaisi(code)).toEqual({ ok: false, message });
    expect(await journal('INVITATION_VALIDEE')).toEqual([]);
  });

  it.each([
    ['by its id', { id: 'c', identifiant: 'autre' }],
    ['by its identifier when the id is unknown', { id: 'x', identifiant: 'AWA' }],
  ])('says the account is revoked (found %s) and leaves the code unused', async (_cas, compte) => {
    await base().comptes.put({ ...compte, role: 'operateur', actif: false });
    await stocker([['123456', 'active']]);
    expect(await validerCodeSaisi('123456')).toEqual({
      ok: false,
      message:
        "Invitation 123456 non validée : le compte awa est révoqué. Réactivez-le dans « Comptes de l'équipe » pour qu'il puisse se connecter.",
    });
    expect((await invitationsStockees()).map((i) => i.statut)).toEqual(['active']);
    expect(await journal('INVITATION_VALIDEE')).toEqual([]);
  });

  it('checks a code without using it up, so that the phone can still sign in with it', async () => {
    await stocker([
      ['123456', 'active'],
      ['777777', 'active'],
      ['123456', 'reservee'],
    ]);
    const valide = {
      ok: true,
      message: 'Invitation 123456 vérifiée et validée pour Awa Ndinga (awa). Ce collaborateur peut se connecter.',
    };
    expect(await validerCodeSaisi(' 123456 ')).toEqual(valide);
    expect(await validerCodeSaisi('123456')).toEqual(valide);
    expect((await invitationsStockees()).map((i) => i.statut)).toEqual(['active', 'active', 'reservee']);
    expect(await journal('INVITATION_VALIDEE')).toEqual([
      ['awa', '123456', '15min_ok'],
      ['awa', '123456', '15min_ok'],
    ]);
  });

  it('reports a code pushed out by 30 newer invitations as not found', async () => {
    // Codes drawn in sequence from 100000, so that none repeats.
    let tirage = 100_000;
    const origine = crypto.getRandomValues.bind(crypto);
    const espion = vi.spyOn(crypto, 'getRandomValues').mockImplementation(<T extends ArrayBufferView | null>(t: T): T => {
      if (t instanceof Uint32Array) t[0] = tirage++;
      else origine(t as Uint8Array<ArrayBuffer>);
      return t;
    });
    const r = await creerCollaborateur(saisie('awa'), 'delegue', BASE_LAN);
    if (!r.ok) throw new Error(r.message);
    for (let i = 0; i < 30; i++) await inviterDeNouveau(r.compte, BASE_LAN);
    espion.mockRestore();
    expect(r.invitation.code).toBe('100000');
    expect((await invitationsStockees()).map((i) => i.code)).toEqual(Array.from({ length: 30 }, (_, i) => String(100_030 - i)));
    expect(await validerCodeSaisi('100000')).toEqual({
      ok: false,
      message: "Aucun code d'invitation correspondant trouvé sur cet appareil maître.",
    });
    expect((await validerCodeSaisi('100001')).ok).toBe(true);
    expect(relais.pousserSnapshot).toHaveBeenCalledTimes(31);
  });
});

describe('revoking and restoring', () => {
  it('changes only actif, keeps the secrets, and leaves the owner alone', async () => {
    const r = await creerCollaborateur(saisie('awa'), 'delegue', BASE_LAN);
    if (!r.ok) throw new Error(r.message);
    const avant = (await base().comptes.get(r.compte.id))!;

    expect(await definirActivation(r.compte.id, false, 'delegue')).toBe('Accès de awa révoqué immédiatement.');
    // The same press again (the row still showed "Révoquer") writes nothing more.
    expect(await definirActivation(r.compte.id, false, 'delegue')).toBe('Accès de awa révoqué immédiatement.');
    const revoque = await lireComptes();
    const unlock = await deverrouiller(revoque, 'awa', '135790', (p, s) => hacherSecret(p, s));
    expect(unlock).toEqual({ ok: false, message: 'Ce compte a été révoqué par le Propriétaire.', pinErrone: false });

    expect(await definirActivation(r.compte.id, true, 'delegue')).toBe('Compte awa réactivé.');
    expect(await base().comptes.get(r.compte.id)).toEqual(avant);
    expect(await journal('REVOCATION_COLLAB')).toEqual([['delegue', 'awa', 'lecteur']]);
    expect(await journal('REACTIVATION_COLLAB')).toEqual([['delegue', 'awa', 'lecteur']]);
    expect(relais.lancerCycle).toHaveBeenCalledTimes(2);

    expect(await definirActivation('0-proprio', false, 'delegue')).toBeNull();
    expect((await base().comptes.get('0-proprio'))?.actif).toBe(true);
  });

  it('tells the other open windows at once, which find the revoked account no longer active', async () => {
    const r = await creerCollaborateur(saisie('awa'), 'delegue', BASE_LAN);
    if (!r.ok) throw new Error(r.message);
    const vus: boolean[] = [];
    let signal = () => undefined as void;
    const recu = () => new Promise<void>((ok) => (signal = ok));
    // Another window signed in as awa listens on its own channel.
    const arreter = ecouterComptesModifies(() => void compteToujoursActif(r.compte.id).then((actif) => (vus.push(actif), signal())));
    try {
      let attente = recu();
      await definirActivation(r.compte.id, false, 'delegue');
      await attente;
      attente = recu();
      await definirActivation(r.compte.id, true, 'delegue');
      await attente;
      expect(vus).toEqual([false, true]);
    } finally {
      arreter();
    }
  });
});
