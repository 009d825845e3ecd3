import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes } from 'node:crypto';
import { beforeEach, describe, expect, it } from 'vitest';
import { base, CLE_INVITATIONS, ecrireMeta, ecrireStructure, lireStructure, tablesModules } from '../core/base';
import { baseNeuve } from '../core/baseNeuve';
import { moduleParTable } from '../core/catalogue';
import { chargerExemples } from '../core/exemples';
import type { Fiche } from '../core/fiche';
import { ajouterEntreeJournal } from '../core/journal';
import { structureParDefaut } from '../core/structure';
import { dechiffrerFichierSauvegarde, exporterSauvegarde, restaurerContenuDechiffre, restaurerDepuisFichier } from './actionsSauvegarde';
import {
  annulerRestauration,
  CLE_COPIE_AVANT_RESTAURATION,
  compterFichesActuelles,
  lireCopieAvantRestauration,
  messageFicheInvalide,
  MSG_SAUVEGARDE_SANS_MODULE,
  restaurerSauvegarde,
} from './contenuSauvegarde';
import {
  chiffrerSauvegarde,
  dechiffrerSauvegarde,
  moteurPurJs,
  moteurWebCrypto,
  MSG_PHRASE_TROP_COURTE,
  MSG_PHRASES_DIFFERENTES,
  MSG_PHRASE_TROP_COURTE_CHIFFREMENT,
  MSG_RESTAURATION_INVALIDE,
  MSG_SAUVEGARDE_PLUS_RECENTE,
  type EnveloppeSauvegarde,
  type MoteurChiffrement,
} from './sauvegardeChiffree';

const [T1, T2] = tablesModules();
const PHRASE = 'baobab-2026';
const PEU = 1000;

const fiche = (id: string, extra: Partial<Fiche> = {}): Fiche => ({
  id,
  op_uuid: `op-${id}`,
  version_enregistrement: 3,
  cree_le: '2026-01-02T03:04:05.000Z',
  modifie_le: '2026-01-02T03:04:05.000Z',
  est_formation: false,
  est_exemple: false,
  ...extra,
});

/** Counts calls to the primitives, so a refusal can be shown to come before any work. */
function moteurEspion(m: MoteurChiffrement): MoteurChiffrement & { appels: number } {
  const e = {
    appels: 0,
    deriver: (...a: Parameters<MoteurChiffrement['deriver']>) => (e.appels++, m.deriver(...a)),
    chiffrer: (...a: Parameters<MoteurChiffrement['chiffrer']>) => (e.appels++, m.chiffrer(...a)),
    dechiffrer: (...a: Parameters<MoteurChiffrement['dechiffrer']>) => (e.appels++, m.dechiffrer(...a)),
  };
  return e;
}

/** Everything a restore could touch, to compare before and after. */
async function etatBase() {
  const db = base();
  const tables: Record<string, Fiche[]> = Object.fromEntries(
    await Promise.all(tablesModules().map(async (t) => [t, await db.tableModule(t).toArray()] as const)),
  );
  return {
    tables,
    parametres: await db.parametres.toArray(),
    journal: await db.journal.toArray(),
    meta: await db.meta.toArray(),
    comptes: await db.comptes.toArray(),
  };
}

async function exporterTexte(phrase = PHRASE, iterations = PEU): Promise<string> {
  let texte = '';
  const issue = await exporterSauvegarde(phrase, phrase, await lireStructure(), {
    iterations,
    enregistrer: async (f) => {
      texte = new TextDecoder().decode(Buffer.from(f.contenuBase64, 'base64'));
      return { ok: true, message: `Fichier enregistré dans : /docs/${f.nomFichier}` };
    },
  });
  expect(issue.fermer).toBe(true);
  return texte;
}

beforeEach(async () => {
  await baseNeuve();
});

const webCrypto = moteurWebCrypto(globalThis.crypto.subtle);

describe('envelope', () => {
  it.each([
    ['Web Crypto', webCrypto, moteurPurJs],
    ['JavaScript', moteurPurJs, webCrypto],
  ])('%s writes the envelope of the file format and the other engine reads it', async (_nom, ecrit, lit) => {
    const clair = { a: 'é', n: [1, 2] };
    const e = await chiffrerSauvegarde(clair, PHRASE, PEU, ecrit);
    expect(e).toMatchObject({ version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: PEU });
    expect([e.sel.length, e.iv.length, e.donnees.length]).toEqual([16, 12, JSON.stringify(clair).length + 1 + 16]);
    expect(await dechiffrerSauvegarde(e, PHRASE, lit)).toEqual(clair);
  });

  it('reads an envelope without iterations at 600,000', async () => {
    const sel = randomBytes(16);
    const iv = randomBytes(12);
    const cle = pbkdf2Sync(PHRASE, sel, 600_000, 32, 'sha256');
    const c = createCipheriv('aes-256-gcm', cle, iv);
    const chiffre = Buffer.concat([c.update(JSON.stringify({ ok: 1 }), 'utf8'), c.final(), c.getAuthTag()]);
    const enveloppe = { version: 1, sel: [...sel], iv: [...iv], donnees: [...chiffre] };
    expect(await dechiffrerSauvegarde(enveloppe, PHRASE, webCrypto)).toEqual({ ok: 1 });
  });

  it('refuses a 5-character passphrase before any work and takes 6', async () => {
    const espion = moteurEspion(webCrypto);
    await expect(chiffrerSauvegarde({}, '12345', PEU, espion)).rejects.toThrow(MSG_PHRASE_TROP_COURTE_CHIFFREMENT);
    expect(espion.appels).toBe(0);
    let enregistre = false;
    const exporter = (phrase: string, confirmation: string) =>
      exporterSauvegarde(phrase, confirmation, structureParDefaut(), {
        moteur: espion,
        enregistrer: async () => ((enregistre = true), { ok: true, message: '' }),
      });
    expect(await exporter('12345', '12345')).toEqual({ fermer: false, message: MSG_PHRASE_TROP_COURTE });
    // Typed twice: a typo would lock the backup for good.
    expect(await exporter('phrase secrète', 'phrase secrete')).toEqual({ fermer: false, message: MSG_PHRASES_DIFFERENTES });
    expect(await exporter('phrase secrète', '')).toEqual({ fermer: false, message: MSG_PHRASES_DIFFERENTES });
    expect(await restaurerDepuisFichier('{}', '12345', 'awa', espion)).toEqual({ ok: false, message: MSG_PHRASE_TROP_COURTE });
    expect([espion.appels, enregistre]).toEqual([0, false]);
    const e = await chiffrerSauvegarde({ x: 1 }, '123456', PEU, espion);
    expect(await dechiffrerSauvegarde(e, '123456', espion)).toEqual({ x: 1 });
  });

  it('does not work through an iteration count no backup of ours carries', async () => {
    const espion = moteurEspion(webCrypto);
    const e = await chiffrerSauvegarde({ x: 1 }, PHRASE, PEU, webCrypto);
    await expect(dechiffrerSauvegarde({ ...e, iterations: 50_000_000 }, PHRASE, espion)).rejects.toThrow();
    expect(espion.appels).toBe(0);
  });
});

describe('export then restore', () => {
  it('is readable by an independent AES-GCM implementation and finds the records', async () => {
    await base()
      .tableModule(T1)
      .put(fiche('r1', { objet: 'Passerelle' }));
    const texte = await exporterTexte(PHRASE, 600_000);
    expect(texte.split('\n')[1]).toBe('  "version": 1,');
    const e = JSON.parse(texte) as EnveloppeSauvegarde;
    const donnees = Buffer.from(e.donnees);
    const cle = pbkdf2Sync(Buffer.from(PHRASE, 'utf8'), Buffer.from(e.sel), e.iterations, 32, 'sha256');
    const d = createDecipheriv('aes-256-gcm', cle, Buffer.from(e.iv));
    d.setAuthTag(donnees.subarray(donnees.length - 16));
    const clair = JSON.parse(Buffer.concat([d.update(donnees.subarray(0, donnees.length - 16)), d.final()]).toString('utf8'));
    expect(clair[T1]).toEqual([fiche('r1', { objet: 'Passerelle' })]);
    expect(clair.structure.nomOrganisme).toBe('Mon Entreprise');
  });

  it('brings back training and sample records as stored, and leaves accounts, journal and invitations of the target', async () => {
    await chargerExemples({ identifiant: 'awa', role: 'proprietaire' });
    await base()
      .tableModule(T1)
      .put(fiche('f1', { est_formation: true }));
    await ecrireStructure({ ...structureParDefaut(), nomOrganisme: 'Comité Bacongo' });
    const avant = (await etatBase()).tables;
    const texte = await exporterTexte();

    // Another installation: its own account, journal, invitations and records.
    await baseNeuve();
    await base().comptes.put({ id: 'c1', identifiant: 'zoe', role: 'proprietaire' });
    await ecrireMeta(CLE_INVITATIONS, [{ code: '123456' }]);
    await ajouterEntreeJournal('zoe', 'CONNEXION', 'zoe', '');
    await base().tableModule(T2).put(fiche('local-only'));
    const cible = await etatBase();

    const r = await restaurerDepuisFichier(texte, PHRASE, 'zoe', webCrypto);
    const lignes = Object.values(avant).reduce((n, l) => n + l.length, 0);
    expect(r).toMatchObject({ ok: true, message: `Sauvegarde restaurée : ${tablesModules().length} module(s), ${lignes} fiche(s).` });
    const apres = await etatBase();
    expect(apres.tables).toEqual(avant);
    expect(apres.tables[T1].some((f: Fiche) => f.est_formation && f.id === 'f1')).toBe(true);
    expect(apres.tables[T1].some((f: Fiche) => f.est_exemple)).toBe(true);
    expect((await lireStructure()).nomOrganisme).toBe('Comité Bacongo');
    // Beside the target's own entries, only the copy the restore took of what it replaced.
    const metaCible = apres.meta.filter((m: { cle: string }) => m.cle !== CLE_COPIE_AVANT_RESTAURATION);
    expect([apres.comptes, metaCible]).toEqual([cible.comptes, cible.meta]);
    expect(apres.journal).toHaveLength(cible.journal.length + 1);
    expect(apres.journal).toEqual(expect.arrayContaining(cible.journal));
    expect(apres.journal.map((j) => [j.action, j.cible, j.details])).toContainEqual([
      'RESTAURATION_SAUVEGARDE',
      'base_locale',
      `tables=${tablesModules().length};lignes=${lignes}`,
    ]);
  });

  it.each([
    ['a wrong passphrase', (t: string) => t, 'baobab-2027'],
    [
      'a flipped byte in the data',
      (t: string) => {
        const e = JSON.parse(t) as EnveloppeSauvegarde;
        e.donnees[5] ^= 1;
        return JSON.stringify(e);
      },
      PHRASE,
    ],
    ['a file that is not JSON', (t: string) => t.slice(0, 40), PHRASE],
  ])('%s gives the single failure text and changes nothing', async (_cas, alterer, phrase) => {
    await base().tableModule(T1).put(fiche('r1'));
    const texte = await exporterTexte();
    await base().tableModule(T1).put(fiche('r2'));
    const avant = await etatBase();
    expect(await restaurerDepuisFichier(alterer(texte), phrase, 'awa', webCrypto)).toEqual({
      ok: false,
      message: MSG_RESTAURATION_INVALIDE,
    });
    expect(await etatBase()).toEqual(avant);
  });
});

describe('restore', () => {
  it('leaves a table missing from the backup alone and counts the others', async () => {
    await base().tableModule(T1).put(fiche('gardee'));
    await base().tableModule(T2).put(fiche('remplacee'));
    const r = await restaurerSauvegarde({ [T2]: [fiche('n1'), fiche('n2')], [T1]: 'pas un tableau' }, 'awa');
    expect(r).toEqual({ tablesRestaurees: 1, lignesRestaurees: 2, structure: undefined });
    expect((await base().tableModule(T1).toArray()).map((f) => f.id)).toEqual(['gardee']);
    expect((await base().tableModule(T2).toArray()).map((f) => f.id)).toEqual(['n1', 'n2']);
  });

  it.each<[string, unknown]>([
    ['a record without id', { sans: 'identifiant' }],
    ['a version that can no longer grow', { ...fiche('z'), version_enregistrement: 1e300 }],
  ])('changes no table, identity or journal when it fails after its first table (%s)', async (_nom, mauvaise) => {
    await base().tableModule(T1).put(fiche('a'));
    await base().tableModule(T2).put(fiche('b'));
    await ecrireStructure({ ...structureParDefaut(), nomOrganisme: 'Avant' });
    const avant = await etatBase();
    const clair = { structure: { nomOrganisme: 'Après' }, [T1]: [fiche('x')], [T2]: [fiche('y'), mauvaise] };
    await expect(restaurerSauvegarde(clair, 'awa')).rejects.toThrow();
    expect(await etatBase()).toEqual(avant);
    expect((await lireStructure()).nomOrganisme).toBe('Avant');
  });
});

/** A correctly encrypted file around any plaintext, with envelope fields changed as given. */
async function fichierChiffre(clair: unknown, enveloppe: Record<string, unknown> = {}): Promise<string> {
  return JSON.stringify({ ...(await chiffrerSauvegarde(clair, PHRASE, PEU, webCrypto)), ...enveloppe });
}

describe('restore refusals', () => {
  const m1 = moduleParTable(T1)!;
  const champNombre = m1.champs.find((c) => c.type === 'montant' || c.type === 'entier')!;
  const champTexte = m1.champs.find((c) => c.type === 'texte')!;

  it.each([
    ['a later version', { version: 2 }, MSG_SAUVEGARDE_PLUS_RECENTE],
    ['an unknown algorithm', { algorithme: 'ChaCha20-Poly1305' }, MSG_SAUVEGARDE_PLUS_RECENTE],
    ['an unknown key derivation', { kdf: 'scrypt' }, MSG_SAUVEGARDE_PLUS_RECENTE],
    ['a version that is not a number', { version: '1' }, MSG_RESTAURATION_INVALIDE],
    ['version 0', { version: 0 }, MSG_RESTAURATION_INVALIDE],
  ])('refuses %s before deriving any key, and changes nothing', async (_cas, enveloppe, message) => {
    await base().tableModule(T1).put(fiche('r1'));
    await ecrireStructure({ ...structureParDefaut(), nomOrganisme: 'Comité Bacongo', signataireNom: 'Awa' });
    const avant = await etatBase();
    const texte = await fichierChiffre({ structure: { nomOrganisme: 'Autre' }, [T1]: [] }, enveloppe);
    const espion = moteurEspion(webCrypto);
    expect(await restaurerDepuisFichier(texte, PHRASE, 'awa', espion)).toEqual({ ok: false, message });
    expect(espion.appels).toBe(0);
    expect(await etatBase()).toEqual(avant);
  });

  it.each([
    ['no module table, only an identity', {}, MSG_SAUVEGARDE_SANS_MODULE],
    [
      'an object in a number field',
      { [T1]: [fiche('ok'), fiche('mauvaise', { [champNombre.cle]: { a: 1 } })] },
      messageFicheInvalide(m1.nomCourt, 1, 'mauvaise', champNombre.libelle),
    ],
    [
      'text in a number field',
      { [T1]: [fiche('t', { [champNombre.cle]: 'douze' })] },
      messageFicheInvalide(m1.nomCourt, 0, 't', champNombre.libelle),
    ],
    [
      'an array in a text field',
      { [T1]: [fiche('a', { [champTexte.cle]: ['x'] })] },
      messageFicheInvalide(m1.nomCourt, 0, 'a', champTexte.libelle),
    ],
    ['a record without id', { [T1]: [{ ...fiche(''), id: undefined }] }, messageFicheInvalide(m1.nomCourt, 0, undefined, 'id')],
    [
      'a version that is not a safe integer',
      { [T1]: [fiche('v', { version_enregistrement: 2 ** 60 })] },
      messageFicheInvalide(m1.nomCourt, 0, 'v', 'version_enregistrement'),
    ],
    ['a record that is not an object', { [T2]: [fiche('b')], [T1]: [42] }, messageFicheInvalide(m1.nomCourt, 0, undefined, 'fiche')],
  ])('refuses a backup with %s, naming the first bad record, and changes nothing', async (_cas, clair, message) => {
    await base().tableModule(T1).put(fiche('r1'));
    await base().tableModule(T2).put(fiche('r2'));
    await ecrireStructure({ ...structureParDefaut(), nomOrganisme: 'Comité Bacongo' });
    const avant = await etatBase();
    expect(
      await restaurerDepuisFichier(await fichierChiffre({ structure: { nomOrganisme: 'Autre' }, ...clair }), PHRASE, 'awa', webCrypto),
    ).toEqual({
      ok: false,
      message,
    });
    expect(await etatBase()).toEqual(avant);
  });

  it('accepts numbers stored as readable text or left empty, and counts a repeated id once', async () => {
    const clair = {
      [T1]: [fiche('a', { [champNombre.cle]: '1 500' }), fiche('b', { [champNombre.cle]: '' }), fiche('a', { version_enregistrement: 4 })],
    };
    const r = await restaurerDepuisFichier(await fichierChiffre(clair), PHRASE, 'awa', webCrypto);
    expect(r).toMatchObject({ ok: true, message: 'Sauvegarde restaurée : 1 module(s), 2 fiche(s).' });
    const stockees = await base().tableModule(T1).toArray();
    expect(stockees.map((f) => [f.id, f.version_enregistrement])).toEqual([
      ['a', 4],
      ['b', 3],
    ]);
    expect((await base().journal.toArray()).map((e) => e.details)).toEqual(['tables=1;lignes=2']);
  });

  it('keeps the data it replaces, so that the restore can be undone, and forgets that copy once used', async () => {
    await base()
      .tableModule(T1)
      .bulkPut([fiche('cree-apres-la-sauvegarde')]);
    await base()
      .tableModule(T2)
      .bulkPut([fiche('garde')]);
    const avant = await etatBase();
    const r = await restaurerDepuisFichier(await fichierChiffre({ [T1]: [fiche('du-fichier')] }), PHRASE, 'awa', webCrypto);
    expect(r.ok).toBe(true);
    expect((await base().tableModule(T1).toArray()).map((f) => f.id)).toEqual(['du-fichier']);
    expect((await lireCopieAvantRestauration())?.tables).toEqual({ [T1]: avant.tables[T1] });

    expect(await annulerRestauration('awa')).toMatchObject({ tablesRestaurees: 1, lignesRestaurees: 1 });
    const apres = await etatBase();
    expect(apres.tables).toEqual(avant.tables);
    expect(apres.journal.map((e) => e.action).sort()).toEqual(['ANNULATION_RESTAURATION', 'RESTAURATION_SAUVEGARDE']);
    expect(await lireCopieAvantRestauration()).toBeNull();
    expect(await annulerRestauration('awa')).toBeNull();
  });

  it('tells, once decrypted and before anything is replaced, what the file holds per module', async () => {
    await base()
      .tableModule(T1)
      .bulkPut([fiche('deja-la')]);
    const avant = await etatBase();
    const m2 = moduleParTable(T2)!;
    const clair = {
      structure: { nomOrganisme: 'Autre' },
      [T2]: [fiche('b'), fiche('c', { est_formation: true })],
      [T1]: [fiche('a'), fiche('a')],
    };
    const d = await dechiffrerFichierSauvegarde(await fichierChiffre(clair), PHRASE, webCrypto);
    // Catalogue order, a repeated id once, training records counted, tables the file lacks left out.
    expect(d).toMatchObject({
      ok: true,
      contenu: {
        modules: [
          { nomCourt: m1.nomCourt, nombre: 1 },
          { nomCourt: m2.nomCourt, nombre: 2 },
        ],
        identite: true,
      },
    });
    expect(await etatBase()).toEqual(avant);
    if (!d.ok) return;
    expect(await restaurerContenuDechiffre(d.clair, 'awa')).toMatchObject({
      ok: true,
      message: 'Sauvegarde restaurée : 2 module(s), 3 fiche(s).',
    });
    const sansIdentite = await dechiffrerFichierSauvegarde(await fichierChiffre({ [T1]: [] }), PHRASE, webCrypto);
    expect(sansIdentite).toMatchObject({ ok: true, contenu: { modules: [{ nomCourt: m1.nomCourt, nombre: 0 }], identite: false } });
  });

  it('refuses at decryption, before any confirmation, a file the restore would refuse', async () => {
    const avant = await etatBase();
    expect(await dechiffrerFichierSauvegarde(await fichierChiffre({ autre: [] }), PHRASE, webCrypto)).toEqual({
      ok: false,
      message: MSG_SAUVEGARDE_SANS_MODULE,
    });
    expect(await dechiffrerFichierSauvegarde(await fichierChiffre({ [T1]: [] }), 'pas-la-bonne', webCrypto)).toEqual({
      ok: false,
      message: MSG_RESTAURATION_INVALIDE,
    });
    expect(await etatBase()).toEqual(avant);
  });

  it('tells, before the passphrase, how many current records each module holds', async () => {
    await base()
      .tableModule(T1)
      .bulkPut([fiche('a'), fiche('b', { est_formation: true })]);
    const comptes = await compterFichesActuelles();
    expect(comptes).toHaveLength(5);
    expect(comptes[0]).toEqual({ nomCourt: m1.nomCourt, nombre: 2 });
    expect(comptes.slice(1).every((c) => c.nombre === 0)).toBe(true);
  });
});
