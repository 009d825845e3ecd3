import { describe, expect, it, vi } from 'vitest';
import { contexteDirect, seConnecter, validerCodeInvitation, type ContexteConnexion, type SaisieConnexion } from './connexionCollaborateur';
import { libelleAppareil } from './sessionsWifi';
import { TEXTES_REJOINDRE as T } from './textesCollaborateur';

const json = (statut: number, corps: unknown) =>
  new Response(JSON.stringify(corps), { status: statut, headers: { 'content-type': 'application/json' } });

function outils(routes: Record<string, () => Response>) {
  const appels: { chemin: string; corps: Record<string, unknown> | null }[] = [];
  const requete = vi.fn(async (url: RequestInfo | URL, init?: RequestInit) => {
    const chemin = String(url);
    appels.push({ chemin, corps: init?.body ? (JSON.parse(String(init.body)) as Record<string, unknown>) : null });
    const route = Object.keys(routes).find((r) => chemin.startsWith(r));
    if (!route) throw new TypeError('Failed to fetch');
    return routes[route]();
  }) as unknown as typeof fetch;
  return {
    appels,
    o: {
      requete,
      hacher: async (s: string, sel: string) => `h(${s},${sel})`,
      nouveauSel: () => 'neuf',
      deviceLabel: 'Téléphone / Tablette Android',
    },
  };
}

const premier: ContexteConnexion = {
  identifiant: 'kofi',
  nom: 'Kofi',
  sel: 'ab',
  aMotDePasse: true,
  premierAcces: true,
  codeInvite: '123456',
};
const complet: SaisieConnexion = {
  identifiant: 'kofi',
  motDePasse: 'initial1',
  pin: '111111',
  nouveauMdp: 'perso99',
  confirmationMdp: 'perso99',
  nouveauPin: '222222',
  confirmationPin: '222222',
};
const connexionOk = () => json(200, { ok: true, token: 't'.repeat(64), compte: { identifiant: 'kofi', role: 'operateur' }, structure: {} });

describe('sign-in checks, in order, before anything is sent', () => {
  it.each<[string, Partial<SaisieConnexion>, string]>([
    ['identifier', { identifiant: '  ', pin: '' }, T.identifiantVide],
    ['PIN', { pin: '12345' }, T.pinInvalide],
    ['password', { motDePasse: '', nouveauMdp: '' }, T.motDePasseVide],
    ['new password length', { nouveauMdp: 'abc', confirmationMdp: 'x' }, T.nouveauMdpCourt],
    ['password confirmation', { confirmationMdp: 'autre99', nouveauPin: '' }, T.confirmationMdp],
    ['new password equal to the initial one', { nouveauMdp: 'initial1', confirmationMdp: 'initial1', nouveauPin: '' }, T.mdpIdentique],
    ['new PIN left empty', { nouveauPin: '', confirmationPin: '' }, T.nouveauPinInvalide],
    ['PIN confirmation', { confirmationPin: '333333' }, T.confirmationPin],
    ['new PIN equal to the initial one', { nouveauPin: '111111', confirmationPin: '111111' }, T.pinIdentique],
  ])('%s', async (_nom, saisie, message) => {
    const { appels, o } = outils({ '/api/wifi/login': connexionOk });
    expect(await seConnecter({ ...complet, ...saisie }, premier, o)).toMatchObject({ ok: false, message });
    expect(appels).toEqual([]);
  });

  it('sends only hashes: the PIN and password under the server salt, the new ones under a new salt', async () => {
    const { appels, o } = outils({ '/api/wifi/login': connexionOk });
    expect(await seConnecter({ ...complet, identifiant: ' Kofi ' }, premier, o)).toMatchObject({ ok: true });
    expect(appels[0].corps).toEqual({
      identifiant: 'kofi',
      pin_hash_hex: 'h(111111,ab)',
      mot_de_passe_hash_hex: 'h(initial1,ab)',
      code_invite: '123456',
      nouveau_sel_hex: 'neuf',
      nouveau_pin_hash_hex: 'h(222222,neuf)',
      nouveau_mdp_hash_hex: 'h(perso99,neuf)',
      device_label: 'Téléphone / Tablette Android',
    });
  });

  it('runs the derivations side by side, each hash in its own field whatever order they finish in', async () => {
    const { appels, o } = outils({ '/api/wifi/login': connexionOk });
    const enCours: string[] = [];
    const lignes: string[] = [];
    let lanceesAuPremierFini = 0;
    // The first derivation asked for finishes last.
    const hacher = async (s: string, sel: string) => {
      enCours.push(s);
      await new Promise((r) => setTimeout(r, 50 - enCours.length * 10));
      lanceesAuPremierFini ||= enCours.length;
      return `h(${s},${sel})`;
    };
    const surCalcul = (n: number, total: number) => lignes.push(`${n}/${total}`);
    expect(await seConnecter(complet, premier, { ...o, hacher, surCalcul })).toMatchObject({ ok: true });
    expect(appels[0].corps).toMatchObject({
      pin_hash_hex: 'h(111111,ab)',
      mot_de_passe_hash_hex: 'h(initial1,ab)',
      nouveau_pin_hash_hex: 'h(222222,neuf)',
      nouveau_mdp_hash_hex: 'h(perso99,neuf)',
    });
    expect(lanceesAuPremierFini).toBe(4);
    expect(lignes).toEqual(['1/4', '2/4', '3/4', '4/4']);
  });

  it('a first access pressed again after its answer was lost signs in with the personal codes it stored', async () => {
    let personnalise = false;
    const { appels, o } = outils({
      '/api/wifi/login': () => {
        if (!personnalise) {
          personnalise = true;
          throw new TypeError('Failed to fetch');
        }
        return appels.at(-1)?.corps?.pin_hash_hex === 'h(222222,neuf)'
          ? connexionOk()
          : json(401, { ok: false, erreur: 'Code PIN incorrect.' });
      },
      '/api/wifi/salt': () => json(200, { ok: true, sel_hex: 'neuf', a_mot_de_passe: true, premier_acces: false }),
    });
    expect(await seConnecter(complet, premier, o)).toMatchObject({ ok: false, message: T.erreurCommunication, contexte: premier });
    const r = await seConnecter(complet, premier, o);
    expect(r).toMatchObject({ ok: true });
    expect(appels.map((a) => [a.chemin, a.corps?.pin_hash_hex ?? null, a.corps?.mot_de_passe_hash_hex ?? null])).toEqual([
      ['/api/wifi/login', 'h(111111,ab)', 'h(initial1,ab)'],
      ['/api/wifi/login', 'h(111111,ab)', 'h(initial1,ab)'],
      ['/api/wifi/salt?identifiant=kofi', null, null],
      ['/api/wifi/login', 'h(222222,neuf)', 'h(perso99,neuf)'],
    ]);
    expect(appels.at(-1)?.corps).toMatchObject({ nouveau_sel_hex: '', nouveau_pin_hash_hex: '' });

    // A wrong initial PIN on a first access still being due is just refused.
    const refus = outils({
      '/api/wifi/login': () => json(401, { ok: false, erreur: 'Code PIN incorrect.' }),
      '/api/wifi/salt': () => json(200, { ok: true, sel_hex: 'ab', a_mot_de_passe: true, premier_acces: true }),
    });
    expect(await seConnecter(complet, premier, refus.o)).toMatchObject({ ok: false, message: 'Code PIN incorrect.' });
    expect(refus.appels.filter((a) => a.chemin === '/api/wifi/login')).toHaveLength(1);
  });

  it('on the direct path, the salt request reveals a first access and the form stops', async () => {
    const { appels, o } = outils({
      '/api/wifi/salt': () => json(200, { ok: true, sel_hex: 'cd', a_mot_de_passe: true, premier_acces: true }),
    });
    const r = await seConnecter({ ...complet, nouveauMdp: '', nouveauPin: '' }, contexteDirect('Kofi'), o);
    expect(r).toMatchObject({ ok: false, message: T.premierAccesDetecte, contexte: { sel: 'cd', premierAcces: true } });
    expect(appels.map((a) => a.chemin)).toEqual(['/api/wifi/salt?identifiant=kofi']);
  });

  it('validates an invitation code and tells the server errors apart from an unreachable device', async () => {
    const refus = outils({ '/api/wifi/rejoindre': () => json(400, { ok: false, erreur: 'Cette invitation a déjà été utilisée.' }) });
    expect(await validerCodeInvitation('123456', refus.o)).toEqual({ ok: false, message: 'Cette invitation a déjà été utilisée.' });
    expect(await validerCodeInvitation('12345', refus.o)).toEqual({ ok: false, message: T.codeInvalide });
    expect(await validerCodeInvitation('123456', outils({}).o)).toEqual({ ok: false, message: T.injoignable });
  });
});

describe('device label', () => {
  it.each([
    ['Mozilla/5.0 (Linux; Android 10; TECNO KE5) AppleWebKit/537.36 Chrome/120 Mobile Safari/537.36', 'Téléphone / Tablette Android'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120', 'Ordinateur Windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', 'Ordinateur Mac'],
    ['Mozilla/5.0 (X11; Linux x86_64) Firefox/121', 'Navigateur collaborateur'],
  ])('%s', (ua, libelle) => expect(libelleAppareil(ua)).toBe(libelle));
});
