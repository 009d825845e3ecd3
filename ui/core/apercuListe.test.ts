import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { idsApercu, RANGS_APERCU } from './apercuListe';
import { base } from './base';
import { baseNeuve } from './baseNeuve';
import { moduleParId } from './catalogue';
import { enregistrerFiche } from './enregistrements';
import type { Acteur } from './fiche';
import { anticiperLecture, apercuListe, chargerListe, retenirApercuListe } from './liste';

const m1 = moduleParId('module1')!;
const m2 = moduleParId('module2')!;
const awa: Acteur = { identifiant: 'awa', role: 'proprietaire' };

/** A page's local storage. */
function stockageMemoire(): Storage {
  const valeurs = new Map<string, string>();
  return {
    get length() {
      return valeurs.size;
    },
    clear: () => valeurs.clear(),
    getItem: (c) => valeurs.get(c) ?? null,
    key: (i) => [...valeurs.keys()][i] ?? null,
    removeItem: (c) => void valeurs.delete(c),
    setItem: (c, v) => void valeurs.set(c, String(v)),
  };
}

beforeEach(async () => {
  vi.stubGlobal('localStorage', stockageMemoire());
  await baseNeuve();
});
afterEach(() => vi.unstubAllGlobals());

/** Loads the list as the screen does and remembers its first rows. */
async function chargerEtRetenir(formation = false) {
  const liste = await chargerListe(m1, formation);
  retenirApercuListe(m1, formation, liste);
  return liste;
}

describe('remembered first rows of a list', () => {
  it('gives the first rows as last listed, per mode, from the records as stored now', async () => {
    for (let i = 0; i < RANGS_APERCU + 5; i++) await enregistrerFiche(m1.table, { id: `r${i}`, nom_administre: `N${i}` }, awa);
    await enregistrerFiche(m1.table, { id: 'essai' }, awa, true);
    const liste = await chargerEtRetenir();
    await chargerEtRetenir(true);
    const apercu = await apercuListe(m1, false);
    expect(apercu.map((f) => f.id)).toEqual(liste.slice(0, RANGS_APERCU).map((f) => f.id));
    expect((await apercuListe(m1, true)).map((f) => f.id)).toEqual(['essai']);
    // Read ahead of the screen, with the whole list after it.
    anticiperLecture(m1, false);
    expect((await apercuListe(m1, false)).map((f) => f.id)).toEqual(apercu.map((f) => f.id));
    expect(await chargerListe(m1, false)).toHaveLength(RANGS_APERCU + 5);
  });

  it('is forgotten by any write to the register, and not remembered from rows read before one', async () => {
    await enregistrerFiche(m1.table, { id: 'a' }, awa);
    await chargerEtRetenir();
    expect(idsApercu(m1.table, false)).toEqual(['a']);
    // Another register's write leaves it.
    await enregistrerFiche(m2.table, { id: 'x' }, awa);
    expect(idsApercu(m1.table, false)).toEqual(['a']);
    // Any kind of write to this one forgets it, in both modes.
    for (const ecrire of [
      () => enregistrerFiche(m1.table, { id: 'b' }, awa),
      () => base().tableModule(m1.table).delete('b'),
      () => base().tableModule(m1.table).clear(),
    ]) {
      await chargerEtRetenir();
      await chargerEtRetenir(true);
      await ecrire();
      expect(idsApercu(m1.table, false)).toEqual([]);
      expect(idsApercu(m1.table, true)).toEqual([]);
    }
    // Rows read, then a write, then the screen remembers what it read: nothing is kept.
    await enregistrerFiche(m1.table, { id: 'c' }, awa);
    const lue = await chargerListe(m1, false);
    await enregistrerFiche(m1.table, { id: 'd' }, awa);
    retenirApercuListe(m1, false, lue);
    expect(idsApercu(m1.table, false)).toEqual([]);
  });

  it('skips records gone or of the other mode, and ignores a malformed entry', async () => {
    await enregistrerFiche(m1.table, { id: 'a' }, awa);
    await enregistrerFiche(m1.table, { id: 'b' }, awa);
    const cle = `mavelo.apercu.${m1.table}.registre`;
    localStorage.setItem(cle, JSON.stringify(['b', 'absente', 'a']));
    expect((await apercuListe(m1, false)).map((f) => f.id)).toEqual(['b', 'a']);
    expect(await apercuListe(m1, true)).toEqual([]);
    for (const brut of [
      '{',
      '"a"',
      '[1]',
      JSON.stringify(Array.from({ length: RANGS_APERCU + 1 }, (_, i) => `r${i}`)),
      JSON.stringify(['x'.repeat(201)]),
    ]) {
      localStorage.setItem(cle, brut);
      expect(idsApercu(m1.table, false)).toEqual([]);
    }
  });

  it('is never kept where the page has no storage', async () => {
    vi.stubGlobal('localStorage', undefined);
    await enregistrerFiche(m1.table, { id: 'a' }, awa);
    await chargerEtRetenir();
    expect(await apercuListe(m1, false)).toEqual([]);
  });
});
