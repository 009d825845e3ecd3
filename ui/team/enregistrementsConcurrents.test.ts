// A record that moves while someone works from an older copy of it: the owner's open form or
// list against a change pulled from a phone, and a conflict settled after a newer save.
import { beforeEach, describe, expect, it } from 'vitest';
import { base, fermerBase, lireTombstones } from '../core/base';
import { baseNeuve } from '../core/baseNeuve';
import { moduleParId } from '../core/catalogue';
import { conflitsEnAttente, viderConflits, type Conflit } from '../core/conflitsEnAttente';
import type { Acteur, Fiche } from '../core/fiche';
import { ordonnerChaine, verifierChaineJournal } from '../core/journal';
import { releverConflitsEnregistrement } from '../core/conflitsEnregistrementGardes';
import { enregistrerFormulaire, ficheVue, MESSAGE_CONFLIT, MESSAGE_FICHE_SUPPRIMEE, supprimerAvecConflit } from '../core/mutations';
import { appliquerFicheTiree, enregistrerFiche, enregistrerFicheSurVersion, supprimerFicheTiree } from '../core/enregistrements';
import { importerPaquet } from './paquetSync';
import { resoudreConflit } from './resolutionConflits';
import { MESSAGE_CONFLIT_A_REVOIR } from './textesSync';

const m1 = moduleParId('module1')!;
const T = m1.table;
const awa: Acteur = { identifiant: 'awa', role: 'proprietaire' };

const lire = (id: string) => base().tableModule(T).get(id);
const actions = async () => ordonnerChaine(await base().journal.orderBy('horodatage').toArray()).map((e) => `${e.action} ${e.details}`);

/** The edit form's values for a stored record, with one field changed. */
const valeursFormulaire = (f: Fiche, changes: Record<string, unknown>) => {
  const valeurs: Record<string, unknown> = { id: f.id };
  for (const champ of m1.champs) valeurs[champ.cle] = f[champ.cle] ?? '';
  return { ...valeurs, ...changes };
};

/** A record at version 1 with every required field, as the owner's list shows it. */
async function acteV1(): Promise<Fiche> {
  return enregistrerFiche(
    T,
    {
      id: 'acte',
      num_registre: 'REG-1',
      date_acte: '02/03/2026',
      nom_administre: 'Ba',
      nature_acte: m1.champs.find((c) => c.cle === 'nature_acte')!.options![0],
      zone_bloc: 'Bloc A',
      telephone_usager: '+242 06 111 11 11',
      nb_personnes: 4,
      timbre_frais: 500,
      statut: m1.champs.find((c) => c.cle === 'statut')!.options![0],
    },
    awa,
  );
}

beforeEach(async () => {
  await baseNeuve();
  viderConflits();
});

describe('a save made from an older version of the record', () => {
  it("raises the conflict and writes nothing when a pulled change moved the record; keeping the form's values writes them above both", async () => {
    const v1 = await acteV1();
    // The owner opens "Modifier" on v1; a phone changes another field and the pull stores v2.
    await appliquerFicheTiree(T, { ...v1, op_uuid: 'op-tel', zone_bloc: 'Bloc B (téléphone)' }, 'oto');
    const avant = await actions();

    const r = await enregistrerFormulaire({
      module: m1,
      valeurs: valeursFormulaire(v1, { nom_administre: 'Ba Mariam' }),
      ficheEditee: v1,
      acteur: awa,
    });
    expect(r).toMatchObject({ ok: false, conflit: true, message: MESSAGE_CONFLIT });
    expect(await lire('acte')).toMatchObject({ version_enregistrement: 2, nom_administre: 'Ba', zone_bloc: 'Bloc B (téléphone)' });
    expect(await actions()).toEqual(avant);

    const [conflit] = conflitsEnAttente();
    expect(conflit).toMatchObject({
      table: T,
      id: 'acte',
      source: 'enregistrement',
      local: { version_enregistrement: 1, nom_administre: 'Ba Mariam', zone_bloc: 'Bloc A' },
      distant: { version_enregistrement: 2, nom_administre: 'Ba', zone_bloc: 'Bloc B (téléphone)' },
    });

    expect(await resoudreConflit(conflit, 'local', awa)).toMatchObject({ ok: true });
    expect(await lire('acte')).toMatchObject({
      version_enregistrement: 3,
      nom_administre: 'Ba Mariam',
      zone_bloc: 'Bloc A',
      cree_le: v1.cree_le,
    });
    expect((await actions()).at(-1)).toBe('CONFLIT_RESOLU_LOCAL version=3');
    expect(await verifierChaineJournal()).toMatchObject({ intact: true });
  });

  it('saves at once when nothing moved, and a save from the current version after a pull goes through', async () => {
    const v1 = await acteV1();
    const v2 = await appliquerFicheTiree(T, { ...v1, op_uuid: 'op-tel', zone_bloc: 'Bloc B' }, 'oto');
    const r = await enregistrerFormulaire({
      module: m1,
      valeurs: valeursFormulaire(v2, { nom_administre: 'Ba Mariam' }),
      ficheEditee: v2,
      acteur: awa,
    });
    expect(r).toMatchObject({ ok: true, fiche: { version_enregistrement: 3, nom_administre: 'Ba Mariam', zone_bloc: 'Bloc B' } });
    expect(conflitsEnAttente()).toEqual([]);
  });

  it.each<[string, number]>([
    ['a new record whose id is already stored', 0],
    ['a base above the stored version', 5],
  ])('refuses %s as a conflict', async (_nom, base) => {
    await acteV1();
    const r = await enregistrerFicheSurVersion(T, { id: 'acte', nom_administre: 'X' }, base, awa);
    expect(r).toMatchObject({ ok: false, conflit: true, stocke: { version_enregistrement: 1, nom_administre: 'Ba' } });
    expect(await lire('acte')).toMatchObject({ version_enregistrement: 1, nom_administre: 'Ba' });
  });

  it('tells two writes of the same version number apart by their operation, for a save and for a deletion', async () => {
    const v1 = await acteV1();
    // The form and the list hold this device's v1; another device's own v1 of the same id
    // (sample records share their ids) is stored meanwhile.
    await base()
      .tableModule(T)
      .put({ ...v1, op_uuid: 'op-autre', nom_administre: 'Ba (autre appareil)' });
    const r = await enregistrerFormulaire({
      module: m1,
      valeurs: valeursFormulaire(v1, { zone_bloc: 'Bloc Z' }),
      ficheEditee: v1,
      acteur: awa,
    });
    expect(r).toMatchObject({ ok: false, conflit: true });
    expect(await supprimerAvecConflit({ table: T, fiches: [ficheVue(v1)], acteur: awa })).toMatchObject({ ok: false, nb: 0, conflits: 1 });
    expect(await lire('acte')).toMatchObject({ op_uuid: 'op-autre', nom_administre: 'Ba (autre appareil)', version_enregistrement: 1 });
    expect(conflitsEnAttente().map((c) => [c.source, c.suppression === true, c.distant.op_uuid])).toEqual([
      ['enregistrement', false, 'op-autre'],
      ['enregistrement', true, 'op-autre'],
    ]);
  });

  it('checks a record stored before operations were numbered on its version alone', async () => {
    const { op_uuid: _op, ...ancien } = await acteV1();
    await base()
      .tableModule(T)
      .put(ancien as Fiche);
    const vu = (await lire('acte'))!;
    const r = await enregistrerFormulaire({
      module: m1,
      valeurs: valeursFormulaire(vu, { zone_bloc: 'Bloc Z' }),
      ficheEditee: vu,
      acteur: awa,
    });
    expect(r).toMatchObject({ ok: true, fiche: { version_enregistrement: 2, zone_bloc: 'Bloc Z' } });
  });

  it('is still a replay that changes nothing when it carries the stored op_uuid', async () => {
    const v1 = await acteV1();
    expect(await enregistrerFicheSurVersion(T, { id: 'acte', op_uuid: v1.op_uuid, nom_administre: 'X' }, 0, awa)).toEqual({
      ok: true,
      fiche: v1,
    });
  });
});

describe('settling reads the record again', () => {
  it('asks again, with the newer stored record, when it was saved after the conflict; then settles above it', async () => {
    const v1 = await acteV1();
    await appliquerFicheTiree(T, { ...v1, op_uuid: 'op-tel-1', zone_bloc: 'Bloc B' }, 'oto');
    await enregistrerFormulaire({
      module: m1,
      valeurs: valeursFormulaire(v1, { nom_administre: 'Ba Mariam' }),
      ficheEditee: v1,
      acteur: awa,
    });
    const [conflit] = conflitsEnAttente();
    // While the dialog is open, another change is pulled.
    await appliquerFicheTiree(T, { ...v1, op_uuid: 'op-tel-2', zone_bloc: 'Bloc B', telephone_usager: '+242 06 000 00 00' }, 'oto');
    const journalAvant = await actions();

    const attendreNouvelleQuestion = async (choix: 'local' | 'distant', version: number, opUuid: string) => {
      expect(await resoudreConflit(conflitsEnAttente()[0], choix, awa)).toEqual({ ok: false, message: MESSAGE_CONFLIT_A_REVOIR });
      // Nothing written; the dialog now shows the current stored record on its side.
      expect(await lire('acte')).toMatchObject({ version_enregistrement: version, op_uuid: opUuid });
      expect(conflitsEnAttente()).toHaveLength(1);
      expect(conflitsEnAttente()[0]).toMatchObject({ local: conflit.local, distant: { version_enregistrement: version, op_uuid: opUuid } });
    };
    await attendreNouvelleQuestion('local', 3, 'op-tel-2');
    expect(await actions()).toEqual(journalAvant);
    // The other choice writes too: a save made meanwhile is never written over either.
    const v4 = await enregistrerFiche(T, { id: 'acte', observations: 'encore' }, awa);
    await attendreNouvelleQuestion('distant', 4, v4.op_uuid);

    expect(await resoudreConflit(conflitsEnAttente()[0], 'distant', awa)).toMatchObject({ ok: true });
    expect(await lire('acte')).toMatchObject({ version_enregistrement: 5, observations: 'encore', telephone_usager: '+242 06 000 00 00' });
    expect(conflitsEnAttente()).toHaveLength(1); // taken off the list by the dialog, not by the resolution
  });

  it("keeps a packet conflict's local side current: a save made after the import is what 'Garder ma version locale' writes", async () => {
    const v1 = await acteV1();
    const distant: Fiche = { ...v1, op_uuid: 'op-ailleurs', nom_administre: 'Ba (autre appareil)' };
    await importerPaquet({ tables: { [T]: [distant] } }, awa);
    const [conflit] = conflitsEnAttente();
    expect(conflit).toMatchObject({ source: 'paquet', local: { nom_administre: 'Ba' } });
    // A Wi-Fi pull saves the record while the dialog waits.
    await appliquerFicheTiree(T, { id: 'acte', op_uuid: 'op-tel', zone_bloc: 'Bloc C' }, 'oto');

    expect(await resoudreConflit(conflit, 'local', awa)).toMatchObject({ ok: false });
    const actuel: Conflit = conflitsEnAttente()[0];
    expect(actuel).toMatchObject({ local: { version_enregistrement: 2, zone_bloc: 'Bloc C' }, distant });
    expect(await resoudreConflit(actuel, 'local', awa)).toMatchObject({ ok: true });
    expect(await lire('acte')).toMatchObject({ version_enregistrement: 3, zone_bloc: 'Bloc C', nom_administre: 'Ba' });
  });

  it.each<[string, 'local' | 'distant', Record<string, unknown> | undefined]>([
    ['keeping the local side leaves it deleted', 'local', undefined],
    [
      'taking the other side brings it back above its version',
      'distant',
      { version_enregistrement: 2, nom_administre: 'Ba (autre appareil)' },
    ],
  ])('asks again when the record was deleted after a packet conflict; %s', async (_nom, choix, attendu) => {
    const v1 = await acteV1();
    await importerPaquet({ tables: { [T]: [{ ...v1, op_uuid: 'op-ailleurs', nom_administre: 'Ba (autre appareil)' }] } }, awa);
    await supprimerAvecConflit({ table: T, fiches: [ficheVue(v1)], acteur: awa });
    expect(await resoudreConflit(conflitsEnAttente()[0], choix, awa)).toEqual({ ok: false, message: MESSAGE_CONFLIT_A_REVOIR });
    const actuel = conflitsEnAttente()[0];
    expect(actuel).toMatchObject({ vu: null, local: { id: 'acte' } });
    expect(actuel.local).not.toHaveProperty('nom_administre');
    expect(await resoudreConflit(actuel, choix, awa)).toMatchObject({ ok: true });
    expect(await lire('acte')).toEqual(attendu === undefined ? undefined : expect.objectContaining(attendu));
  });
});

describe("the owner's deletion of records seen at an older version", () => {
  it('deletes what did not move, leaves a moved record in a conflict; keeping the deletion deletes it, the other choice keeps it', async () => {
    const v1 = await acteV1();
    const autre = await enregistrerFiche(T, { id: 'autre', nom_administre: 'Diallo' }, awa);
    const vues = [v1, autre];
    await appliquerFicheTiree(T, { ...v1, op_uuid: 'op-tel', zone_bloc: 'Bloc B' }, 'oto');

    const r = await supprimerAvecConflit({ table: T, fiches: vues.map(ficheVue), acteur: awa });
    expect(r).toMatchObject({ ok: false, nb: 1, conflits: 1, message: MESSAGE_CONFLIT });
    expect(await lire('autre')).toBeUndefined();
    expect(await lire('acte')).toMatchObject({ version_enregistrement: 2, zone_bloc: 'Bloc B' });
    const [conflit] = conflitsEnAttente();
    expect(conflit).toMatchObject({ source: 'enregistrement', suppression: true, local: { id: 'acte', version_enregistrement: 1 } });
    expect(conflit.local).not.toHaveProperty('zone_bloc');

    expect(await resoudreConflit(conflit, 'distant', awa)).toMatchObject({ ok: true });
    expect(await lire('acte')).toMatchObject({ version_enregistrement: 3, zone_bloc: 'Bloc B' });

    // The same conflict taken the other way deletes the record, once it is current again.
    await supprimerAvecConflit({ table: T, fiches: [{ id: 'acte', version: 2 }], acteur: awa });
    expect(await resoudreConflit(conflitsEnAttente().at(-1)!, 'local', awa)).toMatchObject({ ok: true });
    expect(await lire('acte')).toBeUndefined();
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['autre', 'acte']);
  });
});

describe('a save of a record deleted while its form was open', () => {
  it('is a conflict, not a re-creation; kept through "Reporter" and a restart; keeping the values brings the record back', async () => {
    const v1 = await acteV1();
    // A phone's deletion is pulled while the owner's form is open on v1.
    await supprimerFicheTiree(T, 'acte', 'oto');
    const avant = await actions();

    const r = await enregistrerFormulaire({
      module: m1,
      valeurs: valeursFormulaire(v1, { nom_administre: 'Ba Mariam' }),
      ficheEditee: v1,
      acteur: awa,
    });
    expect(r).toMatchObject({ ok: false, conflit: true, message: MESSAGE_FICHE_SUPPRIMEE });
    expect(await lire('acte')).toBeUndefined();
    expect(await actions()).toEqual(avant);
    const attendu = [
      expect.objectContaining({
        id: 'acte',
        source: 'enregistrement',
        suppressionDistante: true,
        local: expect.objectContaining({ nom_administre: 'Ba Mariam' }),
      }),
    ];
    expect(conflitsEnAttente()).toEqual(attendu);

    // "Reporter", then the window closed and opened again.
    viderConflits();
    fermerBase();
    await releverConflitsEnregistrement();
    expect(conflitsEnAttente()).toEqual(attendu);

    expect(await resoudreConflit(conflitsEnAttente()[0], 'local', awa)).toMatchObject({ ok: true });
    expect(await lire('acte')).toMatchObject({ nom_administre: 'Ba Mariam' });
    viderConflits();
    await releverConflitsEnregistrement();
    expect(conflitsEnAttente()).toEqual([]);
  });

  it('a postponed conflict of a moved record is kept with the typed values too, and refreshed when asked again', async () => {
    const v1 = await acteV1();
    await appliquerFicheTiree(T, { ...v1, op_uuid: 'op-tel', zone_bloc: 'Bloc B' }, 'oto');
    await enregistrerFormulaire({
      module: m1,
      valeurs: valeursFormulaire(v1, { nom_administre: 'Ba Mariam' }),
      ficheEditee: v1,
      acteur: awa,
    });
    viderConflits();
    await releverConflitsEnregistrement();
    const [conflit] = conflitsEnAttente();
    expect(conflit).toMatchObject({ local: { nom_administre: 'Ba Mariam' }, distant: { zone_bloc: 'Bloc B' } });

    // Moved again before it was settled: asked again, and the refreshed one is what is kept.
    await appliquerFicheTiree(T, { ...v1, op_uuid: 'op-tel2', zone_bloc: 'Bloc C' }, 'oto');
    expect(await resoudreConflit(conflit, 'local', awa)).toMatchObject({ ok: false });
    viderConflits();
    await releverConflitsEnregistrement();
    expect(conflitsEnAttente()).toEqual([
      expect.objectContaining({
        local: expect.objectContaining({ nom_administre: 'Ba Mariam' }),
        distant: expect.objectContaining({ zone_bloc: 'Bloc C' }),
      }),
    ]);
  });
});
