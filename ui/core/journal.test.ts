import { createHash } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { base } from './base';
import { baseNeuve } from './baseNeuve';
import { ajouterEntreeJournal, lireDernieresEntreesJournal, ordonnerChaine, verifierChaineJournal, type EntreeJournal } from './journal';

const ZEROS = '0'.repeat(64);
const sha = (t: string): string => createHash('sha256').update(Buffer.from(t, 'utf8')).digest('hex');

beforeEach(async () => {
  await baseNeuve();
});
afterEach(() => vi.useRealTimers());

describe('audit journal', () => {
  it('chains entries by SHA-256 over the "|"-joined text', async () => {
    const e1 = await ajouterEntreeJournal('awa', 'INITIALISATION', 'appareil_maitre', 'Comité Zone 2 — é|x');
    const e2 = await ajouterEntreeJournal('awa', 'CREATION', 'budget_participatif_civora:abc', 'version=1');
    expect(e1.hash_precedent).toBe(ZEROS);
    expect(e1.horodatage).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(e1.hash_courant).toBe(sha(`${ZEROS}|${e1.horodatage}|awa|INITIALISATION|appareil_maitre|Comité Zone 2 — é|x`));
    expect(e2.hash_precedent).toBe(e1.hash_courant);
    expect(e2.hash_courant).toBe(sha(`${e1.hash_courant}|${e2.horodatage}|awa|CREATION|budget_participatif_civora:abc|version=1`));
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 2 });
  });

  it('verifies an empty journal as intact and writes a missing value as "undefined"', async () => {
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 0 });
    const e = await ajouterEntreeJournal('awa', 'DEMARRAGE_WIFI_LOCAL', undefined as unknown as string, 'actif');
    expect(e.hash_courant).toBe(sha(`${ZEROS}|${e.horodatage}|awa|DEMARRAGE_WIFI_LOCAL|undefined|actif`));
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 1 });
  });

  it('serialises concurrent appends into one chain, even within the same millisecond', async () => {
    await Promise.all(Array.from({ length: 40 }, (_, i) => ajouterEntreeJournal('u', 'CREATION', `t:${i}`, 'version=1')));
    const entrees = await base().journal.orderBy('horodatage').toArray();
    expect(new Set(entrees.map((e) => e.hash_precedent)).size).toBe(40);
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 40 });
  });

  it('reports tampering and deletion at the right position', async () => {
    for (let i = 0; i < 5; i++) await ajouterEntreeJournal('u', 'CREATION', `t:${i}`, `version=${i}`);
    const entrees = ordonnerChaine(await base().journal.orderBy('horodatage').toArray());
    await base().journal.update(entrees[2].id, { details: 'version=9' });
    expect(await verifierChaineJournal()).toEqual({ intact: false, total: 5, anomalieIndex: 2 });
    await base().journal.update(entrees[2].id, { details: 'version=2' });
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 5 });
    await base().journal.delete(entrees[1].id);
    expect(await verifierChaineJournal()).toEqual({ intact: false, total: 4, anomalieIndex: 1 });
  });

  it('chains to the latest timestamp when the clock goes back, which verification then flags', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-20T10:00:00.000Z'));
    const a = await ajouterEntreeJournal('u', 'A', 'c', 'd');
    vi.setSystemTime(new Date('2026-11-19T10:00:00.000Z'));
    const b = await ajouterEntreeJournal('u', 'B', 'c', 'd');
    expect(b.hash_precedent).toBe(a.hash_courant);
    expect(await verifierChaineJournal()).toEqual({ intact: false, total: 2, anomalieIndex: 0 });
  });

  it('stamps the real time during a burst, so stamps never drift ahead of the clock, and verifies equal stamps by their links', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const instant = Date.parse('2026-11-20T10:00:00.000Z');
    vi.setSystemTime(instant);
    const rafale: EntreeJournal[] = [];
    for (let i = 0; i < 12; i++) rafale.push(await ajouterEntreeJournal('u', 'CREATION', `t:${i}`, 'version=1'));
    expect(new Set(rafale.map((e) => e.horodatage))).toEqual(new Set([new Date(instant).toISOString()]));
    rafale.slice(1).forEach((e, i) => expect(e.hash_precedent).toBe(rafale[i].hash_courant));
    vi.setSystemTime(instant + 1);
    const suivante = await ajouterEntreeJournal('u', 'CREATION', 't:fin', 'version=1');
    expect(suivante.horodatage).toBe(new Date(instant + 1).toISOString());
    expect(suivante.hash_precedent).toBe(rafale[11].hash_courant);
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 13 });
  });

  it('orders entries of one millisecond by their links, whatever their ids, and still flags a broken link', async () => {
    const t = '2026-11-20T10:00:00.000Z';
    const e = (id: string, precedent: string, courant: string): EntreeJournal => ({
      id,
      horodatage: t,
      utilisateur: 'u',
      action: 'A',
      cible: 'c',
      details: '',
      hash_precedent: precedent,
      hash_courant: courant,
    });
    // Stored (id) order z, m, a; links a -> m -> z.
    const enregistrees = [e('z', 'h2', 'h3'), e('m', 'h1', 'h2'), e('a', ZEROS, 'h1')];
    expect(ordonnerChaine(enregistrees).map((x) => x.id)).toEqual(['a', 'm', 'z']);
    const sansMilieu = [enregistrees[0], enregistrees[2]];
    expect(ordonnerChaine(sansMilieu).map((x) => x.id)).toEqual(['a', 'z']);
  });

  it('reads the 80 latest entries newest first', async () => {
    await base().journal.bulkAdd(
      Array.from({ length: 85 }, (_, i) => ({
        id: `e${i}`,
        horodatage: new Date(Date.UTC(2026, 0, 1, 0, 0, i)).toISOString(),
        utilisateur: 'u',
        action: 'A',
        cible: 'c',
        details: '',
        hash_precedent: '',
        hash_courant: '',
      })),
    );
    const recentes = await lireDernieresEntreesJournal();
    expect(recentes).toHaveLength(80);
    expect(recentes[0].id).toBe('e84');
    expect(recentes[79].id).toBe('e5');
  });
});
