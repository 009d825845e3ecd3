// Foot of the team screen: export and import of synchronisation packets.
import { useMemo, useRef, useState } from 'preact/hooks';
import { exporterPaquet, importerFichierPaquet } from '../../team/paquetSync';
import { apresModificationFiche } from '../../team/relaisPartage';
import { LIBELLE_EXPORTER_PAQUET, LIBELLE_IMPORTER_PAQUET } from '../../team/textesSync';
import { uneALaFois } from '../../core/uneALaFois';
import type { ProprietesEcran } from '../shell/contrat';
import { MessageZone, useAnnonce } from './messagesEquipe';
import './paquets.css';

export function BoutonsPaquets({ shell, session }: ProprietesEcran) {
  const annoncer = useAnnonce('paquets');
  const [enCours, setEnCours] = useState(false);
  const lancer = useMemo(() => uneALaFois(setEnCours), []);
  const fichier = useRef<HTMLInputElement>(null);
  if (session.collaborateur || !session.permissions.peutGererEquipe) return null;

  const exporter = () =>
    void lancer(async () => {
      annoncer((await exporterPaquet()).message);
    });

  const importer = (e: Event) => {
    const input = e.currentTarget as HTMLInputElement;
    const choisi = input.files?.[0];
    // Emptied so that the same file can be chosen again.
    input.value = '';
    if (!choisi) return;
    void lancer(async () => {
      const bilan = await importerFichierPaquet(choisi, session.compte);
      // The summary first: the recount reads every register again.
      annoncer(bilan.message);
      // A write that failed midway may have kept part of the packet: the counts are read again too.
      if (bilan.ok || bilan.echecEcriture) {
        apresModificationFiche();
        await shell.recompter().catch(() => undefined);
      }
    });
  };

  return (
    <div class="mavelo-paquets">
      <div class="mavelo-paquets-sync">
        <button type="button" class="mavelo-btn" disabled={enCours} onClick={exporter}>
          {LIBELLE_EXPORTER_PAQUET}
        </button>
        <button type="button" class="mavelo-btn" disabled={enCours} onClick={() => fichier.current?.click()}>
          {LIBELLE_IMPORTER_PAQUET}
        </button>
        <input ref={fichier} type="file" accept=".json,application/json" hidden onChange={importer} />
      </div>
      <MessageZone zone="paquets" />
    </div>
  );
}
