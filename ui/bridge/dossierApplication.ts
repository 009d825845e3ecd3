// The folder name under which the hosts keep the files the user saves.
import { NOM_APPLICATION } from '../core/identity';

/** The product name reduced to plain ASCII letters, digits, spaces, "_" and "-". */
export function nomDossierApplication(nomProduit: string = NOM_APPLICATION): string {
  const nom = nomProduit
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .replace(/[^A-Za-z0-9 _-]/g, '')
    .trim();
  return nom === '' ? 'MAVELO' : nom;
}
