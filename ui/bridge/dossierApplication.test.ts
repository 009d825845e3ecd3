import { describe, expect, it } from 'vitest';
import { nomDossierApplication } from './dossierApplication';

describe('application folder name', () => {
  it.each([
    ['MAVELO Civora Pro', 'MAVELO Civora Pro'],
    ['Élan Démo', 'Elan Demo'],
    ['  Caisse/Délégué: n°2  ', 'CaisseDelegue n2'],
    ['Mairie_Zone-3', 'Mairie_Zone-3'],
    ['***', 'MAVELO'],
    ['', 'MAVELO'],
  ])('%j gives %j', (nom, attendu) => {
    expect(nomDossierApplication(nom)).toBe(attendu);
  });
});
