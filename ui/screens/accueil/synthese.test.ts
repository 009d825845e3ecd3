import { describe, expect, it } from 'vitest';
import { CATALOGUE } from '../../core/catalogue';
import { contenuRapportSynthese, donneesSynthese } from './synthese';

describe('summary report data', () => {
  const m1 = CATALOGUE[0];
  const exemples = m1.exemples.map((e) => ({ ...e, est_exemple: true }));

  it('counts samples, uses them for the figures only while no real record exists, and skips training', () => {
    const seulement = donneesSynthese(CATALOGUE, { [m1.table]: exemples }, 'FCFA');
    expect(seulement.total).toBe(exemples.length);
    expect(seulement.lignes[0].nombre).toBe(String(exemples.length));
    expect(seulement.lignes[0].indicateurs).toContain(`Total délégation : ${exemples.length}`);

    const reel = { timbre_frais: 1500, statut: 'Archivé', est_exemple: false };
    const formation = { timbre_frais: 99999, statut: 'Archivé', est_formation: true };
    const mixte = donneesSynthese(CATALOGUE, { [m1.table]: [...exemples, reel, formation] }, 'CDF');
    expect(mixte.total).toBe(exemples.length + 1);
    expect(mixte.lignes[0].indicateurs).toBe(
      'Total frais chancellerie : 1 500 CDF · Délégation (Signé & Délivré) : 0 · Total délégation : 1',
    );
    expect(mixte.lignes.map((l) => l.nom)).toEqual(CATALOGUE.map((m) => m.nom));
    expect(mixte.lignes[1]).toMatchObject({ nombre: '0', objetCentral: CATALOGUE[1].objetCentral });
  });
});

describe('summary report content', () => {
  const donnees = donneesSynthese(CATALOGUE, {}, 'FCFA');
  const base = { donnees, nomOrganisme: 'Comité', nomApplication: 'MAVELO Civora Pro', version: '2.1.0' };

  it.each([
    [false, 'CVR-ABC234', 'CVR-ABC234'],
    [false, '', 'Local'],
    [true, 'CVR-ABC234', 'Équipe Wi-Fi'],
  ])('names the device (collaborator %s, id %j) as %s', (collaborateur, id, attendu) => {
    const c = contenuRapportSynthese({ ...base, collaborateur, idCourtAppareil: id });
    expect(c.paires).toEqual([
      { libelle: 'Entreprise / Structure', valeur: 'Comité' },
      { libelle: 'Appareil', valeur: attendu },
      { libelle: 'Total enregistrements', valeur: '0 dossier(s)' },
    ]);
  });

  it('titles the document and closes the table with the grand total', () => {
    const c = contenuRapportSynthese({ ...base, collaborateur: false, idCourtAppareil: '' });
    expect([c.titre, c.sousTitre, c.reference, c.nomFichierBase]).toEqual([
      'Rapport de synthèse — Comité',
      'MAVELO Civora Pro (v2.1.0)',
      'SYN-CVR',
      'Synthese-cvr',
    ]);
    expect(c.lignes).toHaveLength(5);
    expect(c.ligneTotal).toEqual(['TOTAL GÉNÉRAL', '', '0', '']);
    expect(c.alignements).toEqual(['left', 'left', 'right', 'left']);
  });
});
